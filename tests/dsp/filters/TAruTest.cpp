#include "dsp/TAru.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "BlockFormCheck.h"

namespace {

TEST(TAru, FirstSampleOfFreshBlock) {
  // The worked values are quoted to six significant digits.
  constexpr double kSixDigits = 5e-6;
  const struct {
    double x;
    double I, Q;          // outputs
    double smoothed;      // the smoother's output, before the 0.1 floor
  } cases[] = {
      {0.0, 0.0, 0.0, 0.0},
      {1.0, 0.0, -5.43246, 0.000853330},
      {1000.0, 0.0, -636.620, 0.853330},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    TAru agc(200, 8000, 100);
    EXPECT_EQ(agc.Level(), 100.0);
    double I = -1, Q = -1;
    agc.Process(c.x, I, Q);
    EXPECT_EQ(I, c.I);
    EXPECT_NEAR(Q, c.Q, std::abs(c.Q) * kSixDigits);
    EXPECT_NEAR(agc.Smoother().Last(), c.smoothed, c.smoothed * kSixDigits);
  }
}

TEST(TAru, SilenceStaysSilent) {
  TAru agc(200, 8000, 100);
  for (int i = 0; i < 100; ++i) {
    double I = -1, Q = -1;
    agc.Process(0.0, I, Q);
    ASSERT_EQ(I, 0.0);
    ASSERT_EQ(Q, 0.0);
  }
}

// A steady tone at the carrier: the output magnitude settles at Level.
TEST(TAru, SettlesAtLevelOnSteadyTone) {
  constexpr int kSettle = 500;        // samples until the smoother has forgotten its start
  constexpr double kLow = 99.80, kHigh = 100.20;  // the smoother's residual ripple
  const double pi = std::acos(-1.0);
  TAru agc(200, 8000, 100);
  for (int t = 0; t < 8000; ++t) {
    double I, Q;
    agc.Process(1000.0 * std::cos(2 * pi * 1800 * t / 8000), I, Q);
    if (t < kSettle) continue;
    const double m = std::sqrt(I * I + Q * Q);
    ASSERT_GT(m, kLow) << "t " << t;
    ASSERT_LT(m, kHigh) << "t " << t;
  }
}

TEST(TAru, BlockFormMatchesPerSample) {
  std::mt19937 rng(9);
  std::normal_distribution<double> noise(0.0, 300.0);
  std::vector<double> x(12000);
  // A tone with noise and a silent stretch, so the 0.1 floor takes part.
  for (std::size_t t = 0; t < x.size(); ++t) x[t] = (t >= 4000 && t < 4600) ? 0.0 : 1000.0 * std::cos(0.3 * t) + noise(rng);
  ForEachCpuLevel([&] {
    TAru plain(200, 8000, 100), block(200, 8000, 100);
    ExpectPairBlockFormMatchesPerSample(plain, block, x, {0, 1, 2, 3, 17, 1023, 1024, 1025, 2500});
  });
}

TEST(TAru, BlockFormWorksInPlace) {
  TAru plain(200, 8000, 100), block(200, 8000, 100);
  std::vector<double> I(3000), Q(3000);
  for (std::size_t t = 0; t < I.size(); ++t) I[t] = 500.0 * std::sin(0.7 * t);
  const std::vector<double> x = I;
  block.ProcessBlock(I.data(), I.data(), Q.data(), static_cast<std::int32_t>(I.size()));
  for (std::size_t t = 0; t < x.size(); ++t) {
    double pi, pq;
    plain.Process(x[t], pi, pq);
    ASSERT_EQ(I[t], pi) << "t " << t;
    ASSERT_EQ(Q[t], pq) << "t " << t;
  }
}

}  // namespace
