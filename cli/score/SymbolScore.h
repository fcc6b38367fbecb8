#pragma once
// Scoring a demodulator's decided digits against the transmitted ones.
//
// A receiver may start its symbol count anywhere near the first transmitted
// symbol and, with no absolute phase reference, may decide every symbol
// rotated by a constant number of constellation steps. The scorer therefore
// tries every alignment lag and rotation r and keeps the pair with the
// fewest errors per compared symbol:
//   decided[i] is compared with (sent[i + lag] + r) mod M.
// The first SkipSymbols decided symbols are left out: the gain control, the
// filters and the symbol clock are still settling there.

#include <cstdint>
#include <string>
#include <string_view>

struct TScoreSettings {
  int Phases = 2;            // M: 2, 4 or 8
  int SkipSymbols = 50;      // decided symbols left out at the start, >= 0
  int MinLag = -20;          // lags tried, MinLag..MaxLag inclusive
  int MaxLag = 200;
};

struct TScore {
  bool Aligned = false;      // false when no lag leaves a symbol to compare
  std::int64_t Errors = 0;   // compared symbols that differ
  std::int64_t Compared = 0; // symbols compared at the chosen lag
  int Rotation = 0;          // r, 0..M-1
  int Lag = 0;               // decided index i matches sent index i + lag
  double SymbolErrorRate() const noexcept {
    return Compared > 0 ? static_cast<double>(Errors) / static_cast<double>(Compared) : 0.0;
  }
};

// Only lags that compare at least half as many symbols as the best-covered
// lag compete, so a lag near the end of a short sequence cannot win on a
// handful of lucky matches; among equal error rates the larger count, then
// the lag nearest 0, wins. Throws std::invalid_argument when phases is not
// 2, 4 or 8, SkipSymbols < 0 or MinLag > MaxLag, or when a string holds a
// character other than the digits 0..M-1.
TScore ScoreDigits(std::string_view decided, std::string_view sent, const TScoreSettings& settings);

// One line for people: "SER 0.0012 (3 errors in 2450 symbols, rotation 1, lag 2, first 50 skipped)",
// or "no alignment (...)" when nothing could be compared.
std::string ScoreLine(const TScore& score, const TScoreSettings& settings);
