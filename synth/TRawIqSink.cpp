/*
 * Converts each block to bytes or little-endian floats in a reused buffer and passes it on in one
 * write.
 */
#include "TRawIqSink.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

void TRawIqSink::Write(std::span<const double> interleaved) {
  if (Bytes_) {
    Block_.resize(interleaved.size());
    // 32767 rounds to 256 and is held to 255. Clamping must precede the cast, which is undefined
    // for values out of range.
    for (std::size_t i = 0; i < interleaved.size(); ++i)
      Block_[i] = static_cast<unsigned char>(std::clamp(std::nearbyint(interleaved[i] / 256.0 + 128.0), 0.0, 255.0));
  } else {
    Block_.resize(4 * interleaved.size());
    unsigned char* at = Block_.data();
    for (double v : interleaved) {
      const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(v / 32768.0));
      for (int i = 0; i < 4; ++i) *at++ = static_cast<unsigned char>((bits >> (8 * i)) & 0xFF);
    }
  }
  Out_.Write(Block_.data(), Block_.size());
}
