#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "cli/score/SymbolScore.h"

namespace {

std::string RandomDigits(std::size_t n, int phases, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '0');
  for (char& c : s) c = static_cast<char>('0' + rng() % static_cast<unsigned>(phases));
  return s;
}

// decided[i] = (sent[i + lag] + rotation) mod M where sent has that index,
// junk elsewhere, with `errors` wrong symbols spread over the compared part.
TEST(SymbolScore, FindsRotationAndLagAndCountsErrors) {
  struct Case {
    int Phases, Rotation, Lag;
    std::size_t Sent, Decided;
    int Errors;
    std::int64_t Compared;  // min(Decided, Sent - Lag) - max(skip 50, -Lag)
  };
  const Case cases[] = {
      {2, 1, 0, 1000, 1000, 0, 950},
      {4, 3, 7, 1000, 993, 12, 943},    // decided ends with sent
      {8, 5, -15, 1000, 1000, 40, 950},  // decided starts before the first symbol sent
      {8, 0, 200, 1500, 1400, 3, 1250},  // the largest lag tried
      {4, 2, -20, 600, 700, 0, 570},     // decided runs past sent's end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Phases << " phases, r " << c.Rotation << ", lag " << c.Lag);
    const std::string sent = RandomDigits(c.Sent, c.Phases, 7);
    std::string decided = RandomDigits(c.Decided, c.Phases, 99);
    const auto m = static_cast<unsigned>(c.Phases);
    for (std::size_t i = 0; i < decided.size(); ++i) {
      const auto j = static_cast<std::int64_t>(i) + c.Lag;
      if (j >= 0 && j < static_cast<std::int64_t>(sent.size()))
        decided[i] = static_cast<char>('0' + (static_cast<unsigned>(sent[j] - '0') + c.Rotation) % m);
    }
    for (int e = 0; e < c.Errors; ++e) {
      const std::size_t i = 60 + static_cast<std::size_t>(e) * 7;  // inside the compared part
      decided[i] = static_cast<char>('0' + (static_cast<unsigned>(decided[i] - '0') + 1) % m);
    }
    TScoreSettings settings;
    settings.Phases = c.Phases;
    const TScore score = ScoreDigits(decided, sent, settings);
    ASSERT_TRUE(score.Aligned);
    EXPECT_EQ(score.Rotation, c.Rotation);
    EXPECT_EQ(score.Lag, c.Lag);
    EXPECT_EQ(score.Errors, c.Errors);
    EXPECT_EQ(score.Compared, c.Compared);
    EXPECT_DOUBLE_EQ(score.SymbolErrorRate(), static_cast<double>(c.Errors) / static_cast<double>(c.Compared));
  }
}

// Clock slips: from decided symbol 1050 on, one symbol is decided twice
// (lag 3 becomes 2), and at 2050 one is missed (back to 3). One alignment for
// all leaves a third of the symbols to chance; the windowed count loses at
// most the misaligned part of the two windows that hold a slip.
TEST(SymbolScore, ResyncCountsSlipsInsteadOfChanceMatches) {
  const std::string sent = RandomDigits(3100, 4, 5);
  std::string decided(3000, '0');
  for (std::size_t i = 0; i < decided.size(); ++i) {
    const std::size_t j = i < 1050 ? i + 3 : i < 2050 ? i + 2 : i + 3;
    decided[i] = static_cast<char>('0' + (sent[j] - '0' + 1) % 4);
  }
  decided[1500] = decided[1500] == '0' ? '1' : '0';  // one real error

  TScoreSettings settings;
  settings.Phases = 4;
  const TScore score = ScoreDigits(decided, sent, settings);
  EXPECT_EQ(score.Lag, 3);
  EXPECT_EQ(score.Rotation, 1);
  EXPECT_GT(score.Errors, 500);  // the middle third matches by chance only
  EXPECT_EQ(score.Slips, 2);
  EXPECT_EQ(score.ResyncCompared, 2950);
  // Windows start at 50, 150, ...: both slips fall on window starts, so only
  // the real error remains.
  EXPECT_EQ(score.ResyncErrors, 1);

  // One more symbol decided twice in the middle of window 1050..1149: that
  // window keeps the better half, and the second slip moves one symbol into
  // its window.
  decided.insert(1100, 1, decided[1100]);
  const TScore mid = ScoreDigits(decided, sent, settings);
  EXPECT_EQ(mid.Slips, 3);
  EXPECT_LE(mid.ResyncErrors, 1 + 50 + 1);
}

TEST(SymbolScore, NothingToCompareAfterTheSkip) {
  TScoreSettings settings;
  EXPECT_FALSE(ScoreDigits(std::string(50, '0'), std::string(500, '0'), settings).Aligned);
  EXPECT_FALSE(ScoreDigits(std::string(500, '1'), "", settings).Aligned);
  EXPECT_EQ(ScoreLine(TScore{}, settings).rfind("no alignment", 0), 0u);
}

TEST(SymbolScore, RejectsDigitsOutsideTheConstellation) {
  TScoreSettings settings;
  settings.Phases = 4;
  EXPECT_THROW(ScoreDigits("0123", "0124", settings), std::invalid_argument);
  EXPECT_THROW(ScoreDigits("01 3", "0123", settings), std::invalid_argument);
  settings.Phases = 3;
  EXPECT_THROW(ScoreDigits("0", "0", settings), std::invalid_argument);
}

}  // namespace
