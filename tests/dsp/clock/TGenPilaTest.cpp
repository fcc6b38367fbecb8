#include "dsp/TGenPila.h"

#include <gtest/gtest.h>

namespace {

TEST(TGenPila, FullPeriodHoldsTheExactTopThenRestarts) {
  TGenPila ramp(200.0, 100.0, 8000.0);
  ASSERT_EQ(ramp.Increment(), 5.0);
  // -100, -95, ..., 95, 100: the step landing exactly on the top is held.
  for (int period = 0; period < 2; ++period) {
    for (int k = 0; k <= 40; ++k) {
      SCOPED_TRACE(testing::Message() << "period " << period << " sample " << k);
      EXPECT_EQ(ramp.Next(0.0), -100.0 + 5.0 * k);
    }
  }
  EXPECT_EQ(ramp.Next(0.0), -100.0);
}

TEST(TGenPila, PeriodIsFloorOfSpanOverIncrementPlusOne) {
  struct Case {
    double frequency;  // with amplitude 100 at 8000 Hz the increment is frequency / 40
    int period;        // samples from one restart to the next
  };
  const Case cases[] = {
      {200.0, 41},   // increment 5 lands on the top
      {300.0, 27},   // increment 7.5: 200 / 7.5 = 26.7
      {1200.0, 7},   // increment 30: the overshoot to 110 is dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    TGenPila ramp(c.frequency, 100.0, 8000.0);
    int lastRestart = 0;
    ASSERT_EQ(ramp.Next(0.0), -100.0);
    for (int n = 1; n <= 3 * c.period; ++n) {
      const double v = ramp.Next(0.0);
      EXPECT_LE(v, 100.0);
      if (v == -100.0) {
        EXPECT_EQ(n - lastRestart, c.period) << "at sample " << n;
        lastRestart = n;
      }
    }
    EXPECT_EQ(lastRestart, 3 * c.period);  // restarts land exactly on -100
  }
}

TEST(TGenPila, CorrectionMovesTheRampAndNothingPullsItBack) {
  TGenPila ramp(200.0, 100.0, 8000.0);
  EXPECT_EQ(ramp.Next(-5.0), -100.0);  // a correction of -Increment holds it still
  EXPECT_EQ(ramp.Value(), -100.0);
  EXPECT_EQ(ramp.Next(-10.0), -100.0);  // below the bottom ...
  EXPECT_EQ(ramp.Value(), -105.0);
  EXPECT_EQ(ramp.Next(0.0), -105.0);  // ... it stays there and rises from it
  EXPECT_EQ(ramp.Value(), -100.0);
  EXPECT_EQ(ramp.Next(195.0), -100.0);  // exactly to the top: held
  EXPECT_EQ(ramp.Next(0.0), 100.0);
  EXPECT_EQ(ramp.Next(0.0), -100.0);
}

}  // namespace
