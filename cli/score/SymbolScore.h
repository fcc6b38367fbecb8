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
//
// One constant alignment makes a single clock slip (a symbol decided twice
// or missed) turn everything after it into chance matches. So the scorer
// also measures with resynchronisation: the compared symbols are cut into
// windows of ResyncWindow symbols, and each window takes its own best lag
// (within MaxSlip of the previous window's) and rotation. A window whose
// alignment differs from the previous one counts as a slip; the symbols of
// a window on the wrong side of its slip stay counted as errors.

#include <cstdint>
#include <string>
#include <string_view>

struct TScoreSettings {
  int Phases = 2;            // M: 2, 4 or 8
  int SkipSymbols = 50;      // decided symbols left out at the start, >= 0
  int MinLag = -20;          // lags tried for the whole sequence, MinLag..MaxLag inclusive
  int MaxLag = 200;
  int ResyncWindow = 100;    // symbols per window of the resynchronising count, >= 1
  int MaxSlip = 8;           // largest change of lag between two windows, >= 0
};

struct TScore {
  bool Aligned = false;      // false when no lag leaves a symbol to compare
  std::int64_t Errors = 0;   // compared symbols that differ, one alignment for all
  std::int64_t Compared = 0; // symbols compared at the chosen lag
  int Rotation = 0;          // r, 0..M-1
  int Lag = 0;               // decided index i matches sent index i + lag
  std::int64_t ResyncErrors = 0;    // errors with an alignment per window
  std::int64_t ResyncCompared = 0;  // symbols compared with an alignment per window
  std::int64_t Slips = 0;           // windows whose alignment differs from the previous window's

  double SymbolErrorRate() const noexcept { return Rate(Errors, Compared); }
  double ResyncErrorRate() const noexcept { return Rate(ResyncErrors, ResyncCompared); }

 private:
  static double Rate(std::int64_t e, std::int64_t c) noexcept {
    return c > 0 ? static_cast<double>(e) / static_cast<double>(c) : 0.0;
  }
};

// For each alignment search, only lags that compare at least half as many
// symbols as the best-covered lag compete, so a lag near the end of a short
// sequence cannot win on a handful of lucky matches; among equal error rates
// the larger count wins, then the lag nearest the preferred one (0 for the
// whole sequence, the previous window's for a window), then the previous
// window's rotation. Throws std::invalid_argument when phases is not 2, 4 or
// 8, SkipSymbols < 0, MinLag > MaxLag, ResyncWindow < 1 or MaxSlip < 0, or
// when a string holds a character other than the digits 0..M-1.
TScore ScoreDigits(std::string_view decided, std::string_view sent, const TScoreSettings& settings);

// One line for people: "SER 0.0012 (3 errors in 2450 symbols, rotation 1,
// lag 2, first 50 skipped); with resync every 100: SER 0.0004 (1 errors),
// 1 slips", or "no alignment (...)" when nothing could be compared.
std::string ScoreLine(const TScore& score, const TScoreSettings& settings);
