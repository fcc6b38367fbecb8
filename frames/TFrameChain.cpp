#include "TFrameChain.h"

#include <cstring>
#include <stdexcept>

namespace frames {

namespace {

// An AX.25 frame holds at least two addresses and a control byte; every
// frame carries its two-byte check. The longest frames kept are far beyond
// any packet-radio frame, so only garbage is cut.
constexpr std::size_t kMinHdlcBytes = 2 + 2;
constexpr std::size_t kMinAx25Bytes = 2 * 7 + 1 + 2;
constexpr std::size_t kMaxFrameBytes = 8192;

std::vector<TLineCode> BitLevelCodes(const std::vector<TLineCode>& line) {
  return {line.begin() + static_cast<std::ptrdiff_t>(LeadingDigitDiffs(line)), line.end()};
}

// Eight digit values of 0 or 1 (one per byte) to eight bits: the
// multiplier moves byte i's low bit to bit 56 + i, and no two of its
// partial products share a bit position, so nothing carries.
inline std::uint64_t EightBits(const std::uint8_t* values) noexcept {
  std::uint64_t x;
  std::memcpy(&x, values, sizeof x);
  return ((x & 0x0101010101010101ULL) * 0x0102040810204080ULL) >> 56;
}

}  // namespace

std::size_t LeadingDigitDiffs(const std::vector<TLineCode>& line) {
  std::size_t n = 0;
  while (n < line.size() && line[n] == TLineCode::Diff) ++n;
  return n;
}

TFrameChain::TFrameChain(const TFrameSettings& s, int rotation)
    : Rotation_(rotation),
      Phases_(s.Phases),
      BitsPerSymbol_(frames::BitsPerSymbol(s.Phases)),
      Previous_(LeadingDigitDiffs(s.Line), 0),
      Digits_(kBlockSymbols),
      Words_((kBlockSymbols * 3 + 63) / 64),
      Line_(BitLevelCodes(s.Line)) {
  for (int d = 0; d < Phases_; ++d) {
    const unsigned bits = SymbolBitsOf((d + rotation) % Phases_, Phases_, s.Mapping);
    unsigned reversed = 0;  // the most significant bit goes first on the line, so into bit 0
    for (int k = 0; k < BitsPerSymbol_; ++k) reversed |= ((bits >> (BitsPerSymbol_ - 1 - k)) & 1u) << k;
    Packed_[static_cast<std::size_t>(d)] = static_cast<std::uint8_t>(reversed);
  }
  if (s.Framing == TFraming::Psk31) {
    if (Phases_ != 2) throw std::invalid_argument("PSK31 text is sent on two phases");
    Varicode_ = std::make_unique<TVaricodeDecoder>();
  } else {
    Hdlc_ = std::make_unique<THdlcDeframer>(s.Framing == TFraming::Ax25 ? kMinAx25Bytes : kMinHdlcBytes,
                                            kMaxFrameBytes);
  }
}

void TFrameChain::PackBinary(const std::uint8_t* in, std::size_t count, bool invert, std::uint64_t* words) noexcept {
  const std::uint64_t flip = invert ? ~std::uint64_t{0} : 0;
  std::size_t i = 0;
  for (; i + 64 <= count; i += 64) {
    std::uint64_t word = 0;
    for (unsigned b = 0; b < 8; ++b) word |= EightBits(in + i + 8 * b) << (8 * b);
    *words++ = word ^ flip;
  }
  if (i == count) return;
  std::uint64_t word = 0;
  for (unsigned j = 0; i < count; ++i, ++j) word |= std::uint64_t{in[i]} << j;
  *words = word ^ flip;
}

void TFrameChain::PackSymbols(const std::uint8_t* in, std::size_t count, std::uint64_t* words) const noexcept {
  // Eight digits at a time become 8 k bits (k = 2 or 3) in a few shifts:
  // the bytes' k-bit fields are joined pairwise, then the pairs pairwise,
  // then the halves. Each group lands in the word under way, the rest of
  // a group that does not fit in the next one.
  const auto k = static_cast<unsigned>(BitsPerSymbol_);
  const unsigned groupBits = 8 * k;
  const std::uint64_t pairMask = (std::uint64_t{1} << (2 * k)) - 1;  // two digits' bits
  const std::uint64_t quadMask = (std::uint64_t{1} << (4 * k)) - 1;  // four digits' bits
  std::uint64_t acc = 0;
  unsigned fill = 0;
  const auto put = [&](std::uint64_t bits, unsigned n) {
    acc |= bits << fill;
    fill += n;
    if (fill >= 64) {
      *words++ = acc;
      fill -= 64;
      acc = fill != 0 ? bits >> (n - fill) : 0;
    }
  };
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t x = 0;
    for (unsigned b = 0; b < 8; ++b) x |= std::uint64_t{Packed_[in[i + b]]} << (8 * b);
    const std::uint64_t pairs = (x | (x >> (8 - k))) & (0x0001000100010001ULL * pairMask);
    const std::uint64_t quads = (pairs | (pairs >> (16 - 2 * k))) & (0x0000000100000001ULL * quadMask);
    put((quads & quadMask) | ((quads >> (32 - 4 * k)) & (quadMask << (4 * k))), groupBits);
  }
  for (; i < count; ++i) put(Packed_[in[i]], k);
  if (fill != 0) *words = acc;
}

void TFrameChain::Break() noexcept {
  for (auto& previous : Previous_) previous = 0;
  Line_.Restart();
  if (Hdlc_) Hdlc_->Break();
  if (Varicode_) Varicode_->Break();
}

void TFrameChain::Push(const std::uint8_t* digits, std::size_t count) {
  const std::uint8_t* in = digits;
  if (!Previous_.empty()) {
    // (d_k - d_(k-1)) mod M, once per leading diff.
    const auto mask = static_cast<std::uint8_t>(Phases_ - 1);
    std::uint8_t* out = Digits_.data();
    for (std::uint8_t& previous : Previous_) {
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t d = in[i];
        out[i] = static_cast<std::uint8_t>((d - previous) & mask);
        previous = d;
      }
      in = out;
    }
  }

  const auto k = static_cast<unsigned>(BitsPerSymbol_);
  std::uint64_t* const words = Words_.data();
  if (k == 1)
    PackBinary(in, count, Packed_[0] != 0, words);
  else
    PackSymbols(in, count, words);
  const std::size_t bits = count * k;

  Line_.Decode(words, bits);
  if (Hdlc_)
    Hdlc_->Push(words, bits, Frames_);
  else
    Varicode_->Push(words, bits, true, Text_);
}

}  // namespace frames
