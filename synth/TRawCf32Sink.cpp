/*
 * Packs samples as floats, lowest byte first by shifting, whatever the machine's byte order: 16384
 * becomes 0.5, bytes 00 00 00 3F.
 */
#include "TRawCf32Sink.h"

#include <bit>
#include <cstdint>

void TRawCf32Sink::Write(std::span<const double> interleaved) {
  Bytes_.resize(4 * interleaved.size());
  unsigned char* at = Bytes_.data();
  for (double v : interleaved) {
    const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(v / 32768.0));
    for (int i = 0; i < 4; ++i) *at++ = static_cast<unsigned char>((bits >> (8 * i)) & 0xFF);
  }
  Out_.Write(Bytes_.data(), Bytes_.size());
}
