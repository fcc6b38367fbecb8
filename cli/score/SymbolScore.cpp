#include "SymbolScore.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using TCodes = std::vector<std::uint8_t>;

TCodes Codes(std::string_view digits, int phases, const char* what) {
  TCodes codes(digits.size());
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const int k = digits[i] - '0';
    if (k < 0 || k >= phases)
      throw std::invalid_argument(std::string(what) + " digits must be 0.." + std::to_string(phases - 1) +
                                  "; found '" + digits[i] + "' at position " + std::to_string(i));
    codes[i] = static_cast<std::uint8_t>(k);
  }
  return codes;
}

struct TAlignment {
  std::int64_t Compared;
  std::int64_t Errors;
  int Rotation;
  int Lag;
};

// True when a is the better alignment (see ScoreDigits in the header).
bool Better(const TAlignment& a, const TAlignment& b, int preferredLag, int preferredRotation) {
  // Error rates compared exactly, without division; counts stay below 2^31
  // (a recording's sample count), so the products fit.
  const std::int64_t lhs = a.Errors * b.Compared;
  const std::int64_t rhs = b.Errors * a.Compared;
  if (lhs != rhs) return lhs < rhs;
  if (a.Compared != b.Compared) return a.Compared > b.Compared;
  const int da = std::abs(a.Lag - preferredLag), db = std::abs(b.Lag - preferredLag);
  if (da != db) return da < db;
  return a.Rotation == preferredRotation && b.Rotation != preferredRotation;
}

// The best alignment of decided[from, to) over lags lagLo..lagHi and every
// rotation, or none when no lag leaves a symbol to compare.
std::optional<TAlignment> BestAlignment(const TCodes& got, const TCodes& ref, std::int64_t from, std::int64_t to,
                                        int lagLo, int lagHi, unsigned m, int preferredLag, int preferredRotation) {
  std::vector<TAlignment> candidates;
  const auto sentCount = static_cast<std::int64_t>(ref.size());
  for (int lag = lagLo; lag <= lagHi; ++lag) {
    // i runs over [from, to) with 0 <= i + lag < sentCount.
    const std::int64_t first = std::max<std::int64_t>(from, -static_cast<std::int64_t>(lag));
    const std::int64_t end = std::min(to, sentCount - lag);
    if (end <= first) continue;
    // One pass per lag counts every rotation at once: the difference
    // (decided - sent) mod M is the rotation under which a symbol matches.
    std::array<std::int64_t, 8> matches{};
    for (std::int64_t i = first; i < end; ++i) ++matches[(got[i] + m - ref[i + lag]) % m];
    for (unsigned r = 0; r < m; ++r)
      candidates.push_back({end - first, end - first - matches[r], static_cast<int>(r), lag});
  }
  if (candidates.empty()) return std::nullopt;
  std::int64_t mostCompared = 0;
  for (const TAlignment& c : candidates) mostCompared = std::max(mostCompared, c.Compared);
  std::optional<TAlignment> best;
  for (const TAlignment& c : candidates)
    if (2 * c.Compared >= mostCompared && (!best || Better(c, *best, preferredLag, preferredRotation))) best = c;
  return best;
}

}  // namespace

TScore ScoreDigits(std::string_view decided, std::string_view sent, const TScoreSettings& s) {
  if (s.Phases != 2 && s.Phases != 4 && s.Phases != 8) throw std::invalid_argument("phases must be 2, 4 or 8");
  if (s.SkipSymbols < 0) throw std::invalid_argument("symbols to skip must be at least 0");
  if (s.MinLag > s.MaxLag) throw std::invalid_argument("the lag range is empty");
  if (s.ResyncWindow < 1 || s.MaxSlip < 0)
    throw std::invalid_argument("the resync window must be at least 1 symbol and the slip at least 0");
  const TCodes got = Codes(decided, s.Phases, "decided");
  const TCodes ref = Codes(sent, s.Phases, "transmitted");
  const auto m = static_cast<unsigned>(s.Phases);
  const auto decidedCount = static_cast<std::int64_t>(got.size());

  TScore score;
  const std::optional<TAlignment> whole =
      BestAlignment(got, ref, s.SkipSymbols, decidedCount, s.MinLag, s.MaxLag, m, 0, -1);
  if (!whole) return score;
  score.Aligned = true;
  score.Errors = whole->Errors;
  score.Compared = whole->Compared;
  score.Rotation = whole->Rotation;
  score.Lag = whole->Lag;

  // Windows of ResyncWindow symbols from the skip on; a remainder shorter
  // than half a window joins the last window, so no window is decided on a
  // few symbols.
  const std::int64_t span = decidedCount - s.SkipSymbols;
  const std::int64_t windows = std::max<std::int64_t>(1, (span + s.ResyncWindow / 2) / s.ResyncWindow);
  std::optional<TAlignment> previous;
  for (std::int64_t w = 0; w < windows; ++w) {
    const std::int64_t from = s.SkipSymbols + w * s.ResyncWindow;
    const std::int64_t to = w + 1 == windows ? decidedCount : from + s.ResyncWindow;
    // The first window may take any lag; later ones move by at most MaxSlip.
    const int lagLo = previous ? previous->Lag - s.MaxSlip : s.MinLag;
    const int lagHi = previous ? previous->Lag + s.MaxSlip : s.MaxLag;
    const std::optional<TAlignment> here = BestAlignment(got, ref, from, to, lagLo, lagHi, m,
                                                         previous ? previous->Lag : whole->Lag,
                                                         previous ? previous->Rotation : whole->Rotation);
    if (!here) continue;  // past the end of what was sent
    if (previous && (here->Lag != previous->Lag || here->Rotation != previous->Rotation)) ++score.Slips;
    score.ResyncErrors += here->Errors;
    score.ResyncCompared += here->Compared;
    previous = here;
  }
  return score;
}

std::string ScoreLine(const TScore& score, const TScoreSettings& settings) {
  char line[300];
  if (!score.Aligned)
    std::snprintf(line, sizeof line, "no alignment (no symbol to compare after the first %d, lags %d..%d)",
                  settings.SkipSymbols, settings.MinLag, settings.MaxLag);
  else
    std::snprintf(line, sizeof line,
                  "SER %.6g (%lld errors in %lld symbols, rotation %d, lag %d, first %d skipped); "
                  "with resync every %d: SER %.6g (%lld errors in %lld), %lld slips",
                  score.SymbolErrorRate(), static_cast<long long>(score.Errors),
                  static_cast<long long>(score.Compared), score.Rotation, score.Lag, settings.SkipSymbols,
                  settings.ResyncWindow, score.ResyncErrorRate(), static_cast<long long>(score.ResyncErrors),
                  static_cast<long long>(score.ResyncCompared), static_cast<long long>(score.Slips));
  return line;
}
