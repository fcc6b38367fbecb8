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
