/*
 * Decodes digits whose phase rotation is unknown by running one TFrameChain for each rotation
 * worth trying. Push splits the text at blanks, PushRun checks the digits and hands the same
 * blocks to each chain, and the chains gather their results. Frames then merges what they found,
 * while Failed and Text each report from a single chain.
 */
#include "TFrameDecoder.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace frames {

std::vector<int> RotationsToTry(const TFrameSettings& s) {
  const int m = s.Phases;
  BitsPerSymbol(m);  // checks the number of phases
  // A constant rotation cancels in the difference of two digits, so one chain is enough.
  if (LeadingDigitDiffs(s.Line) > 0) return {0};
  const bool blindToInversion =
      std::any_of(s.Line.begin(), s.Line.end(), [](TLineCode c) { return c == TLineCode::Nrzi || c == TLineCode::Diff; });
  const unsigned all = static_cast<unsigned>(m - 1);  // every bit of a symbol set
  std::vector<int> rotations;
  for (int r = 0; r < m; ++r) {
    // Drops a rotation whose bits are the complement of one already kept, since the line codes
    // cancel the inversion. With 4 Gray phases the bits 0 1 3 2 turn into 3 2 0 1 at rotation 2,
    // so rotations 0 and 1 remain; natural mapping keeps all four.
    const bool inverseOfEarlier = blindToInversion && std::any_of(rotations.begin(), rotations.end(), [&](int q) {
      for (int d = 0; d < m; ++d)
        if (SymbolBitsOf((d + r) % m, m, s.Mapping) != (SymbolBitsOf((d + q) % m, m, s.Mapping) ^ all)) return false;
      return true;
    });
    if (!inverseOfEarlier) rotations.push_back(r);
  }
  return rotations;
}

TFrameDecoder::TFrameDecoder(const TFrameSettings& settings)
    : Settings_(settings), Values_(TFrameChain::kBlockSymbols) {
  for (const int r : RotationsToTry(settings)) Chains_.push_back(std::make_unique<TFrameChain>(settings, r));
}

TFrameDecoder::~TFrameDecoder() = default;
TFrameDecoder::TFrameDecoder(TFrameDecoder&&) noexcept = default;
TFrameDecoder& TFrameDecoder::operator=(TFrameDecoder&&) noexcept = default;

void TFrameDecoder::Push(std::string_view digits) {
  // A blank resets the chains' decoding state, but the end of a Push does not: a run may continue
  // in the next call.
  for (std::size_t blank; (blank = digits.find(' ')) != std::string_view::npos; digits.remove_prefix(blank + 1)) {
    PushRun(digits.substr(0, blank));
    for (const auto& chain : Chains_) chain->Break();
  }
  PushRun(digits);
}

void TFrameDecoder::PushRun(std::string_view digits) {
  const auto m = static_cast<unsigned>(Settings_.Phases);
  while (!digits.empty()) {
    const std::size_t n = std::min(digits.size(), TFrameChain::kBlockSymbols);
    // Bytes throughout, so that the loop runs on whole vectors.
    std::uint8_t bad = 0;
    std::uint8_t* const values = Values_.data();
    for (std::size_t i = 0; i < n; ++i) {
      // Characters below '0' wrap to large values ('/' gives 255), so the single comparison with m
      // catches both sides.
      const auto v = static_cast<std::uint8_t>(static_cast<std::uint8_t>(digits[i]) - '0');
      bad |= static_cast<std::uint8_t>(v >= m);
      values[i] = v;
    }
    if (bad != 0) {
      // The digits before the bad one still reach the chains, so what they complete is kept
      // despite the exception.
      std::size_t good = 0;
      while (static_cast<unsigned char>(digits[good]) - static_cast<unsigned>('0') < m) ++good;
      for (const auto& chain : Chains_) chain->Push(Values_.data(), good);
      throw std::invalid_argument(std::string("a digit of ") + std::to_string(m) + " phases is 0 to " +
                                  std::to_string(m - 1) + "; got '" + digits[good] + "'");
    }
    for (const auto& chain : Chains_) chain->Push(Values_.data(), n);
    digits.remove_prefix(n);
  }
}

std::vector<TFoundFrame> TFrameDecoder::Frames() const {
  std::vector<TFoundFrame> found;
  for (const auto& chain : Chains_) {
    const std::int64_t k = chain->BitsPerSymbol();
    for (const TRawFrame& f : chain->Frames()) {
      TFoundFrame out{f.Bytes, f.FirstBit / k, f.LastBit / k, chain->Rotation(), std::nullopt};
      if (Settings_.Framing == TFraming::Ax25) out.Ax25 = ParseAx25(f.Bytes.data(), f.Bytes.size());
      found.push_back(std::move(out));
    }
  }
  // Several rotations may find the same frame. Sorting by the fields that unique compares puts
  // such duplicates side by side, and the stable order leaves the one from the lowest rotation.
  std::stable_sort(found.begin(), found.end(), [](const TFoundFrame& a, const TFoundFrame& b) {
    return std::tie(a.FirstSymbol, a.Bytes) < std::tie(b.FirstSymbol, b.Bytes);
  });
  found.erase(std::unique(found.begin(), found.end(),
                          [](const TFoundFrame& a, const TFoundFrame& b) {
                            return a.FirstSymbol == b.FirstSymbol && a.Bytes == b.Bytes;
                          }),
              found.end());
  return found;
}

std::int64_t TFrameDecoder::Failed() const {
  // Counts from the chain with the most good frames, the first on a tie, as failures at other
  // rotations say little about the signal.
  const TFrameChain* best = nullptr;
  for (const auto& chain : Chains_)
    if (!best || chain->Frames().size() > best->Frames().size()) best = chain.get();
  return best ? best->Failed() : 0;
}

// The first chain has rotation 0, which RotationsToTry always keeps.
const std::string& TFrameDecoder::Text() const { return Chains_.front()->Text(); }

std::vector<int> TFrameDecoder::Rotations() const {
  std::vector<int> r;
  for (const auto& chain : Chains_) r.push_back(chain->Rotation());
  return r;
}

}  // namespace frames
