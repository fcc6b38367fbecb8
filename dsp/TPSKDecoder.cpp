#include "TPSKDecoder.h"

#include <stdexcept>
#include <string>

TPSKDecoder::TPSKDecoder(std::span<const TPSKPoint> Points, int Count) : Count_(Count) {
  if (Count < 1 || static_cast<std::size_t>(Count) > Points.size())
    throw std::invalid_argument("TPSKDecoder: Count must be 1 to " +
                                std::to_string(Points.size()) + " (the points given), got " +
                                std::to_string(Count));
  Points_.assign(Points.begin(), Points.begin() + Count);
}
