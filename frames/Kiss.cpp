/*
 * Appends a frame between two FENDs, escaping its bytes in one pass, so that an inserted FESC is
 * not escaped again. Frame bytes C0 01 DB go out as DB DC 01 DB DD.
 */
#include "Kiss.h"

namespace frames {

void AppendKissFrame(const std::uint8_t* frame, std::size_t size, std::vector<std::uint8_t>& out, int port) {
  out.push_back(kFend);
  out.push_back(static_cast<std::uint8_t>((port & 0x0F) << 4));  // the data command in the low nibble is 0
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = frame[i];
    if (b == kFend) {
      out.push_back(kFesc);
      out.push_back(kTfend);
    } else if (b == kFesc) {
      out.push_back(kFesc);
      out.push_back(kTfesc);
    } else {
      out.push_back(b);
    }
  }
  out.push_back(kFend);
}

}  // namespace frames
