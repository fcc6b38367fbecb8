/*
 * Turns bits into the digit string that TFrameChain reads back. EncodeDigits runs the bit-level
 * codes from last to first, packs the result into symbols and applies the leading diffs last, on
 * digits, because the receiver undoes those first. Psk31Digits builds its own bit stream and takes
 * the same path.
 */
#include "DigitEncoder.h"

#include <algorithm>

#include "FrameSettings.h"
#include "TFrameChain.h"
#include "TLineDecoder.h"
#include "Varicode.h"

namespace frames {

namespace {

// Applies the inverse of one bit-level code in place.
void Encode(TLineCode code, std::vector<std::uint8_t>& x) {
  switch (code) {
    case TLineCode::Nrzi: {
      // Bits 0 0 1 become levels 1 0 0: a 0 flips the level, a 1 holds it.
      std::uint8_t previous = 0;
      for (auto& b : x) previous = b = static_cast<std::uint8_t>(previous ^ (b ^ 1));
      break;
    }
    case TLineCode::Diff: {
      std::uint8_t previous = 0;
      for (auto& b : x) previous = b = static_cast<std::uint8_t>(previous ^ b);
      break;
    }
    case TLineCode::G3ruh:
      // Ascending order matters: x[k - 12] and x[k - 17] must already be encoded, since the
      // descrambler works from the received bits.
      for (std::size_t k = 0; k < x.size(); ++k)
        x[k] = static_cast<std::uint8_t>(x[k] ^ (k >= 12 ? x[k - 12] : 0) ^ (k >= 17 ? x[k - 17] : 0));
      break;
    case TLineCode::Ccsds:
      for (std::size_t k = 0; k < x.size(); ++k)
        x[k] = static_cast<std::uint8_t>(x[k] ^ (CcsdsSequenceWord(static_cast<unsigned>(k % 255)) & 1));
      break;
    case TLineCode::None:
      break;
  }
}

}  // namespace

std::string EncodeDigits(const std::vector<std::uint8_t>& bits, int phases, TBitMapping mapping,
                         const std::vector<TLineCode>& line) {
  const int k = BitsPerSymbol(phases);
  const std::size_t digitDiffs = LeadingDigitDiffs(line);
  std::vector<std::uint8_t> x = bits;
  // Stops short of the leading diffs, which are applied to digits below: for diff,nrzi just nrzi
  // runs here.
  for (auto code = line.rbegin(); code != line.rend() - static_cast<std::ptrdiff_t>(digitDiffs); ++code) Encode(*code, x);

  // Rounds up to whole symbols: 7 bits at 3 a symbol become 9, giving 3 digits.
  x.resize((x.size() + static_cast<std::size_t>(k) - 1) / static_cast<std::size_t>(k) * static_cast<std::size_t>(k), 0);
  std::vector<int> digits;
  digits.reserve(x.size() / static_cast<std::size_t>(k));
  for (std::size_t i = 0; i < x.size(); i += static_cast<std::size_t>(k)) {
    unsigned value = 0;
    for (int j = 0; j < k; ++j) value = (value << 1) | (x[i + static_cast<std::size_t>(j)] & 1u);
    digits.push_back(DigitOfBits(value, phases, mapping));
  }
  // Each pass is a running sum modulo phases: with 4 phases, digits 1 1 3 become 1 2 1.
  for (std::size_t n = 0; n < digitDiffs; ++n) {
    int previous = 0;
    for (int& d : digits) previous = d = (d + previous) % phases;
  }
  std::string text(digits.size(), '0');
  std::transform(digits.begin(), digits.end(), text.begin(), [](int d) { return static_cast<char>('0' + d); });
  return text;
}

std::string Psk31Digits(std::string_view text, std::size_t idleBits, std::size_t tailBits) {
  std::vector<std::uint8_t> bits(idleBits, 0);
  AppendVaricodeBits(text, bits);
  bits.resize(bits.size() + tailBits, 1);
  // The receiving side reads a 1 after the digit differences as a change,
  // which PSK31 sends for a 0.
  for (auto& b : bits) b ^= 1;
  return EncodeDigits(bits, 2, TBitMapping::Gray, DefaultLine(TFraming::Psk31));
}

}  // namespace frames
