#include "app/TCarrierLoop.h"

#include <gtest/gtest.h>

namespace {

// The loop's two-line update against its closed form, which rounds differently.
constexpr double kClosedFormTolerance = 1e-15;

TEST(CarrierLoop, OutputIsProportionalPlusIntegral) {
  TCarrierLoop loop(200.0, 8000);
  const double errors[] = {0.3, -0.1, 0.05, 0.5, -0.7, 0.0};
  double sum = 0.0;
  for (double e : errors) {
    SCOPED_TRACE(e);
    sum += e;
    loop.UpdateCarrier(e);
    EXPECT_NEAR(loop.FreqCorr(), 0.012 * e + 0.000015 * sum, kClosedFormTolerance);
  }
}

TEST(CarrierLoop, LockNeedsAChangeStrictlyBelowTheThreshold) {
  // The first update compares with 0; 0.8 rad gives 0.009612, 0.84 gives 0.0100926.
  struct TCase {
    double PhaseErr;
    bool Lit;
  } carrier[] = {{0.8, true}, {-0.05, false}, {-0.05, true}, {0.8, false}};
  TCarrierLoop loop(200.0, 8000);
  for (const auto& c : carrier) {
    SCOPED_TRACE(c.PhaseErr);
    EXPECT_EQ(loop.UpdateCarrier(c.PhaseErr), c.Lit);
  }
  EXPECT_FALSE(TCarrierLoop(200.0, 8000).UpdateCarrier(0.84));

  // The clock's threshold is 200 / 5 / 8000 = 0.005, exclusive.
  struct TClockCase {
    double Rate;
    double Corr;
    bool Lit;
  } clock[] = {
      {200.0, 0.0049, true},  {200.0, 0.005, false}, {200.0, -0.0049, true},
      {0.0, 0.0, false},  // a rate of 0 makes the threshold 0: never lit
      {-200.0, 0.0, false},
  };
  for (const auto& c : clock) {
    SCOPED_TRACE(testing::Message() << c.Rate << " " << c.Corr);
    TCarrierLoop fresh(c.Rate, 8000);
    EXPECT_EQ(fresh.UpdateClock(c.Corr), c.Lit);
  }
  TCarrierLoop steady(200.0, 8000);
  steady.UpdateClock(1.0);
  EXPECT_TRUE(steady.UpdateClock(1.004));
  EXPECT_FALSE(steady.UpdateClock(1.5));
}

}  // namespace
