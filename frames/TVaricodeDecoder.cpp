#include "TVaricodeDecoder.h"

#include "Varicode.h"

namespace frames {

namespace {

// A code of ten bits and the "00" after it.
constexpr std::uint32_t kLongest = 1u << 12;

}  // namespace

void TVaricodeDecoder::Push(const std::uint64_t* words, std::size_t bits, bool invert, std::string& text) {
  const std::uint64_t flip = invert ? ~std::uint64_t{0} : 0;
  for (std::size_t w = 0; w * 64 < bits; ++w) {
    const std::uint64_t x = words[w] ^ flip;
    const unsigned n = bits - w * 64 < 64 ? static_cast<unsigned>(bits - w * 64) : 64u;
    for (unsigned j = 0; j < n; ++j) {
      Code_ = (Code_ << 1) | static_cast<std::uint32_t>((x >> j) & 1u);
      if ((Code_ & 3u) == 0) {
        if (Code_ != 0) {
          const int c = NoCode_ ? -1 : CharacterOfVaricode(Code_ >> 2);
          if (c < 0)
            ++Dropped_;
          else
            text += static_cast<char>(c);
        }
        Code_ = 0;
        NoCode_ = false;
      } else if (Code_ >= kLongest) {
        NoCode_ = true;
        Code_ = (Code_ & (kLongest - 1)) | 4u;  // keeps the last bits and a 1 above them
      }
    }
  }
}

}  // namespace frames
