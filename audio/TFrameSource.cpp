#include "TFrameSource.h"

#include <stdexcept>

std::size_t TFrameSource::Read(std::int16_t*, std::size_t) {
  throw std::logic_error("this recording has no exact 16-bit form");
}
