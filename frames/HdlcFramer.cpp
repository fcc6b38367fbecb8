/*
 * Builds the bit stream of HDLC frames; the caller puts flags around each frame, as these are not
 * stuffed.
 */
#include "HdlcFramer.h"

#include "Fcs16.h"

namespace frames {

void AppendFlags(std::size_t count, std::vector<std::uint8_t>& bits) {
  for (std::size_t n = 0; n < count; ++n)
    for (int k = 0; k < 8; ++k) bits.push_back(static_cast<std::uint8_t>((0x7E >> k) & 1));
}

void AppendStuffedFrame(const std::uint8_t* frame, std::size_t size, std::vector<std::uint8_t>& bits) {
  const std::uint16_t fcs = Fcs16(frame, size);
  // The run of 1s carries over byte boundaries and into the check: after 0xE0 (three 1s last) the
  // first two 1s of 0x03 complete five.
  int ones = 0;
  const auto put = [&](std::uint8_t byte) {
    for (int k = 0; k < 8; ++k) {
      const auto b = static_cast<std::uint8_t>((byte >> k) & 1);
      bits.push_back(b);
      ones = b ? ones + 1 : 0;
      if (ones == 5) {
        bits.push_back(0);
        ones = 0;
      }
    }
  };
  for (std::size_t i = 0; i < size; ++i) put(frame[i]);
  put(static_cast<std::uint8_t>(fcs & 0xFF));
  put(static_cast<std::uint8_t>(fcs >> 8));
}

}  // namespace frames
