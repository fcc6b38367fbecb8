/*
 * Checks the oscillator against known angles, sample by sample. The phase counts half-turns within
 * (-1, 1], and each Next adds the increment, 2 * frequency / rate, plus the caller's correction
 * before it writes amplitude * sin(pi * phase) and -amplitude * cos(pi * phase), both approximated
 * by a polynomial. The tests therefore count samples from 1: the first output already belongs to
 * one full step.
 */
#include "dsp/TGenSinCosUpr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Outputs the polynomial gives exactly in theory, up to double rounding.
constexpr double kRoundingTol = 1e-12;
// The shaping polynomial follows the sine within 0.0072 of the peak.
constexpr double kShapeTol = 0.0072 * 100.0;

TEST(TGenSinCosUpr, QuarterRateStepsThroughTheFourAxes) {
  TGenSinCosUpr osc(2000.0, 100.0, 8000.0);
  ASSERT_EQ(osc.Increment(), 0.5);
  struct Step {
    double first, second, phase;
  };
  // Every phase here is exact in binary, so it is compared with EXPECT_EQ. From 1.0 the sum 1.5 is
  // past the top and folds by 2 to -0.5.
  const Step steps[] = {{100, 0, 0.5}, {0, 100, 1.0}, {-100, 0, -0.5}, {0, -100, 0.0}};
  for (int turn = 0; turn < 2; ++turn) {
    for (const Step& s : steps) {
      SCOPED_TRACE(testing::Message() << "turn " << turn << " phase " << s.phase);
      double first = 7.0, second = 7.0;
      osc.Next(0.0, first, second);
      EXPECT_EQ(osc.Phase(), s.phase);
      EXPECT_NEAR(first, s.first, kRoundingTol);
      EXPECT_NEAR(second, s.second, kRoundingTol);
    }
  }
}

TEST(TGenSinCosUpr, FirstStepAt1800Hz) {
  constexpr double kPrintedTol = 0.005;  // the values are printed to 0.01
  TGenSinCosUpr osc(1800.0, 100.0, 8000.0);
  double first = 0.0, second = 0.0;
  osc.Next(0.0, first, second);
  EXPECT_DOUBLE_EQ(osc.Phase(), 0.45);
  EXPECT_DOUBLE_EQ(osc.ShiftedPhase(), 0.95);
  // These are the polynomial's values, not the sine's: at 0.45 half-turns the true pair would be
  // 98.77 and -15.64, off by 0.07 and 0.25.
  EXPECT_NEAR(first, 98.70, kPrintedTol);
  EXPECT_NEAR(second, -15.39, kPrintedTol);
}

TEST(TGenSinCosUpr, PhaseRules) {
  {
    SCOPED_TRACE("a phase of exactly 1 stays 1");
    TGenSinCosUpr osc(4000.0, 100.0, 8000.0);  // one half-turn per sample
    double first = 7.0, second = 7.0;
    osc.Next(0.0, first, second);
    EXPECT_EQ(osc.Phase(), 1.0);
    EXPECT_NEAR(first, 0.0, kRoundingTol);
    EXPECT_NEAR(second, 100.0, kRoundingTol);
    // The second step makes 1 + 1 = 2, which folds to 0; only a sum above 1 is brought down.
    osc.Next(0.0, first, second);
    EXPECT_EQ(osc.Phase(), 0.0);
  }
  {
    SCOPED_TRACE("a negative total step turns the other way");
    TGenSinCosUpr osc(1800.0, 100.0, 8000.0);  // increment 0.45
    double first = 0.0, second = 0.0;
    osc.Next(-0.5, first, second);  // -0.05 becomes 1.95
    EXPECT_NEAR(osc.Phase(), -0.05, kRoundingTol);
    const double angle = std::numbers::pi * -0.05;
    EXPECT_NEAR(first, 100.0 * std::sin(angle), kShapeTol);
    EXPECT_NEAR(second, -100.0 * std::cos(angle), kShapeTol);
  }
  {
    SCOPED_TRACE("a negative frequency runs backwards through -1");
    TGenSinCosUpr osc(-200.0, 100.0, 8000.0);  // increment -0.05
    // A hundred samples of -0.05 are 2.5 turns, so the phase reaches the lower end at n = 20, 60
    // and 100. The expected angle is left unfolded, since sine and cosine repeat each turn.
    for (int n = 1; n <= 100; ++n) {
      double first = 0.0, second = 0.0;
      osc.Next(0.0, first, second);
      ASSERT_GT(osc.Phase(), -1.0) << "sample " << n;
      ASSERT_LE(osc.Phase(), 1.0) << "sample " << n;
      const double angle = -2.0 * std::numbers::pi * 200.0 * n / 8000.0;
      ASSERT_NEAR(first, 100.0 * std::sin(angle), kShapeTol) << "sample " << n;
      ASSERT_NEAR(second, -100.0 * std::cos(angle), kShapeTol) << "sample " << n;
    }
  }
}

TEST(TGenSinCosUpr, ConstantCorrectionShiftsTheFrequency) {
  // 1000 Hz steered by +100 Hz worth of half-turns per sample runs as 1100 Hz.
  constexpr double kRate = 8000.0;
  // 2 * 100 / 8000 = 0.025, which raises the increment from 0.25 to 0.275.
  constexpr double kShift = 2.0 * 100.0 / kRate;
  // Phase sums rounded differently drift apart by about 1e-16 per sample.
  constexpr double kDriftTol = 1e-9;
  TGenSinCosUpr steered(1000.0, 100.0, kRate);
  TGenSinCosUpr plain(1100.0, 100.0, kRate);
  for (int n = 1; n <= 8000; ++n) {
    double f1 = 0, s1 = 0, f2 = 0, s2 = 0;
    steered.Next(kShift, f1, s1);
    plain.Next(0.0, f2, s2);
    ASSERT_NEAR(f1, f2, kDriftTol) << "sample " << n;
    ASSERT_NEAR(s1, s2, kDriftTol) << "sample " << n;
    const double angle = 2.0 * std::numbers::pi * 1100.0 * n / kRate;
    ASSERT_NEAR(f1, 100.0 * std::sin(angle), kShapeTol) << "sample " << n;
    ASSERT_NEAR(s1, -100.0 * std::cos(angle), kShapeTol) << "sample " << n;
    ASSERT_GT(steered.Phase(), -1.0);
    ASSERT_LE(steered.Phase(), 1.0);
  }
}

}  // namespace
