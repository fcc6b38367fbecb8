#include "dsp/TTaktSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <vector>

namespace {

// The receiver's clock: 200 baud at 8000 Hz, the ramp rises 5 per sample.
constexpr double kSymbolRate = 200.0;
constexpr double kRate = 8000.0;
constexpr double kIntegralGain = 0.0005;
constexpr double kProportionalGain = 0.5;
// Corrections are sums of a few products; they differ from the decimal
// values by rounding only.
constexpr double kRoundingTol = 1e-9;

TTaktSync MakeClock() { return TTaktSync(kSymbolRate, kRate, kIntegralGain, kProportionalGain); }

// Calls at which Step reports a strobe, for the input x(n).
template <typename Input>
std::vector<int> Strobes(TTaktSync& clock, int calls, Input x) {
  std::vector<int> at;
  double correction = 0.0;
  for (int n = 0; n < calls; ++n)
    if (clock.Step(x(n), correction)) at.push_back(n);
  return at;
}

TEST(TTaktSync, FirstStepIsNeverAnEventNorAStrobe) {
  for (const double x : {1.0, -1.0, 0.0, 1e300}) {
    SCOPED_TRACE(x);
    TTaktSync clock = MakeClock();
    double correction = 7.0;
    EXPECT_FALSE(clock.Step(x, correction));
    EXPECT_EQ(correction, 0.0);
  }
}

TEST(TTaktSync, ConstantInputRunsFreeWithAStrobeEvery41Samples) {
  TTaktSync clock = MakeClock();
  double correction = 0.0;
  std::vector<int> at;
  for (int n = 0; n < 500; ++n) {
    if (clock.Step(1.0, correction)) at.push_back(n);
    ASSERT_EQ(correction, 0.0);
  }
  std::vector<int> expected;
  for (int n = 41; n < 500; n += 41) expected.push_back(n);
  EXPECT_EQ(at, expected);
}

TEST(TTaktSync, SignChangeJumpsTheRampByHalfItsError) {
  struct Case {
    const char* name;
    int changeAt;         // first call with the opposite sign
    double before;        // input up to that call
    double correction;    // loop output at the change
    double integrator;    // what stays of it from the next call on
    double jumpedRamp;    // ramp value obtained two calls after the change
    bool strobeAtChange;  // the change falls on a restart
    int firstStrobe;
  };
  const Case cases[] = {
      // Ramp at -50: e = 50, Correction 25 + 0.025; -40 + 25.025 two calls on.
      {"down at -50", 10, 1.0, 25.025, 0.025, -14.975, false, 35},
      {"up at -50", 10, -1.0, 25.025, 0.025, -14.975, false, 35},
      // On the restart itself (-100 after 100): an event and a strobe at once.
      {"on the restart", 41, 1.0, 50.05, 0.05, -39.95, true, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTaktSync clock = MakeClock();
    double correction = 0.0;
    int firstStrobe = -1;
    for (int n = 0; n <= c.changeAt + 30; ++n) {
      const bool strobe = clock.Step(n < c.changeAt ? c.before : -c.before, correction);
      if (strobe && firstStrobe < 0) firstStrobe = n;
      if (n == c.changeAt) {
        EXPECT_NEAR(correction, c.correction, kRoundingTol);
        EXPECT_EQ(strobe, c.strobeAtChange);
      }
      if (n == c.changeAt + 1) {
        // The jump reaches the ramp at this call; from here only the
        // integrator steers the rise.
        EXPECT_NEAR(correction, c.integrator, kRoundingTol);
        EXPECT_NEAR(clock.Ramp().Value(), c.jumpedRamp, kRoundingTol);
      }
    }
    EXPECT_EQ(firstStrobe, c.firstStrobe);
  }
}

TEST(TTaktSync, ZeroInputHidesTheSignChange) {
  TTaktSync clock = MakeClock();
  const double inputs[] = {1.0, 0.0, -1.0, -1.0};
  for (const double x : inputs) {
    double correction = 7.0;
    clock.Step(x, correction);
    EXPECT_EQ(correction, 0.0);
  }
}

TEST(TTaktSync, LocksToASquareWaveAtTheSymbolRate) {
  // Sign changes every 40 samples are one symbol period at 200 baud, one
  // sample shorter than the free-running ramp. The integrator takes about
  // 3000 samples to pull the period in; checked after 8000.
  constexpr int kSettle = 8000;
  constexpr int kCalls = 40000;
  TTaktSync clock = MakeClock();
  const std::vector<int> at =
      Strobes(clock, kCalls, [](int n) { return (n / 40) % 2 == 0 ? 1.0 : -1.0; });
  int checked = 0;
  for (std::size_t i = 1; i < at.size(); ++i) {
    if (at[i - 1] < kSettle) continue;
    EXPECT_EQ(at[i] - at[i - 1], 40) << "strobe at " << at[i];
    ++checked;
  }
  EXPECT_GT(checked, 700);
}

// StepQuietly leaves out only arithmetic on zeros: every output and state
// bit for bit Step's, for square waves and for inputs of any size or 0.
TEST(TTaktSync, StepQuietlyMatchesStep) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> pick(0, 39);
  std::uniform_real_distribution<double> any(-3.0, 3.0);
  TTaktSync step(200, 8000, 0.0005, 0.5), quiet(200, 8000, 0.0005, 0.5);
  double square = 1.0;
  for (int t = 0; t < 200000; ++t) {
    const int roll = pick(rng);
    if (roll == 0) square = -square;
    const double x = t < 100000 ? square : (roll < 3 ? 0.0 : roll < 8 ? any(rng) : square);
    double a, b;
    const bool sa = step.Step(x, a);
    const bool sb = quiet.StepQuietly(x, b);
    ASSERT_EQ(sa, sb) << "t " << t;
    ASSERT_EQ(a, b) << "t " << t;
    ASSERT_EQ(std::signbit(a), std::signbit(b)) << "t " << t;
    ASSERT_EQ(step.Integrator(), quiet.Integrator()) << "t " << t;
    ASSERT_EQ(step.Ramp().Value(), quiet.Ramp().Value()) << "t " << t;
    ASSERT_EQ(std::signbit(step.Integrator()), std::signbit(quiet.Integrator())) << "t " << t;
  }
}

}  // namespace
