#include "SymbolScore.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

std::vector<std::uint8_t> Codes(std::string_view digits, int phases, const char* what) {
  std::vector<std::uint8_t> codes(digits.size());
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const int k = digits[i] - '0';
    if (k < 0 || k >= phases)
      throw std::invalid_argument(std::string(what) + " digits must be 0.." + std::to_string(phases - 1) +
                                  "; found '" + digits[i] + "' at position " + std::to_string(i));
    codes[i] = static_cast<std::uint8_t>(k);
  }
  return codes;
}

}  // namespace

TScore ScoreDigits(std::string_view decided, std::string_view sent, const TScoreSettings& s) {
  if (s.Phases != 2 && s.Phases != 4 && s.Phases != 8) throw std::invalid_argument("phases must be 2, 4 or 8");
  if (s.SkipSymbols < 0) throw std::invalid_argument("symbols to skip must be at least 0");
  if (s.MinLag > s.MaxLag) throw std::invalid_argument("the lag range is empty");
  const std::vector<std::uint8_t> got = Codes(decided, s.Phases, "decided");
  const std::vector<std::uint8_t> ref = Codes(sent, s.Phases, "transmitted");
  const auto m = static_cast<unsigned>(s.Phases);

  struct TCandidate {
    std::int64_t Compared;
    std::int64_t Errors;
    int Rotation;
    int Lag;
  };
  std::vector<TCandidate> candidates;
  const auto decidedCount = static_cast<std::int64_t>(got.size());
  const auto sentCount = static_cast<std::int64_t>(ref.size());
  for (int lag = s.MinLag; lag <= s.MaxLag; ++lag) {
    // i runs over decided indices from the skip on with 0 <= i + lag < sentCount.
    const std::int64_t first = std::max<std::int64_t>(s.SkipSymbols, -static_cast<std::int64_t>(lag));
    const std::int64_t end = std::min(decidedCount, sentCount - lag);
    if (end <= first) continue;
    // One pass per lag counts every rotation at once: the difference
    // (decided - sent) mod M is the rotation under which a symbol matches.
    std::array<std::int64_t, 8> matches{};
    for (std::int64_t i = first; i < end; ++i) ++matches[(got[i] + m - ref[i + lag]) % m];
    const auto best = static_cast<int>(std::max_element(matches.begin(), matches.begin() + m) - matches.begin());
    candidates.push_back({end - first, end - first - matches[best], best, lag});
  }

  TScore score;
  if (candidates.empty()) return score;
  const std::int64_t mostCompared =
      std::max_element(candidates.begin(), candidates.end(),
                       [](const TCandidate& a, const TCandidate& b) { return a.Compared < b.Compared; })
          ->Compared;
  const TCandidate* chosen = nullptr;
  for (const TCandidate& c : candidates) {
    if (2 * c.Compared < mostCompared) continue;
    if (chosen) {
      // Error rates compared exactly, without division; counts stay below
      // 2^31 (a recording's sample count), so the products fit.
      const std::int64_t lhs = c.Errors * chosen->Compared;
      const std::int64_t rhs = chosen->Errors * c.Compared;
      if (lhs > rhs) continue;
      if (lhs == rhs && (c.Compared < chosen->Compared ||
                         (c.Compared == chosen->Compared && std::abs(c.Lag) >= std::abs(chosen->Lag))))
        continue;
    }
    chosen = &c;
  }
  score.Aligned = true;
  score.Errors = chosen->Errors;
  score.Compared = chosen->Compared;
  score.Rotation = chosen->Rotation;
  score.Lag = chosen->Lag;
  return score;
}

std::string ScoreLine(const TScore& score, const TScoreSettings& settings) {
  char line[200];
  if (!score.Aligned)
    std::snprintf(line, sizeof line, "no alignment (no symbol to compare after the first %d, lags %d..%d)",
                  settings.SkipSymbols, settings.MinLag, settings.MaxLag);
  else
    std::snprintf(line, sizeof line, "SER %.6g (%lld errors in %lld symbols, rotation %d, lag %d, first %d skipped)",
                  score.SymbolErrorRate(), static_cast<long long>(score.Errors),
                  static_cast<long long>(score.Compared), score.Rotation, score.Lag, settings.SkipSymbols);
  return line;
}
