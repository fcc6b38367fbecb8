#include "dsp/THilbert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "BlockFormCheck.h"

namespace {


TEST(HilbertTable, AntisymmetricAsPrinted) {
  EXPECT_EQ(HilbertTable[17], 0.0);
  // Pairs 0 with 34 up to 16 with 18; entry 17 is its own mirror and so has to be zero.
  for (int k = 0; k < 17; ++k) EXPECT_EQ(HilbertTable[34 - k], -HilbertTable[k]) << "k " << k;
  EXPECT_EQ(HilbertTable[0], -0.00543246000084358);
  EXPECT_EQ(HilbertTable[11], 0.0001605410547708);
  EXPECT_EQ(HilbertTable[16], -0.63299351073562);
}

TEST(THilbert, ImpulseGivesTableAndDelayedSample) {
  THilbert h;
  EXPECT_EQ(h.Count(), 35);
  for (int call = 0; call < 40; ++call) {
    double I = -1, Q = -1;
    h.Process(call == 0 ? 1.0 : 0.0, I, Q);
    EXPECT_EQ(Q, call < 35 ? HilbertTable[call] : 0.0) << "call " << call;
    EXPECT_EQ(I, call == 17 ? 1.0 : 0.0) << "call " << call;
  }
}

TEST(THilbert, MatchesNaiveDelayLine) {
  THilbert h;
  std::vector<double> past(35, 0.0);  // past[k] = x(t - k)
  for (double v : RandomSignal(300, 21)) {
    past.pop_back();
    past.insert(past.begin(), v);
    double q = 0.0;
    // Adds from newest to oldest; the exact comparison below depends on this order, since another
    // order may round differently.
    for (int k = 0; k < 35; ++k) q = q + past[static_cast<std::size_t>(k)] * HilbertTable[k];
    double I, Q;
    h.Process(v, I, Q);
    EXPECT_EQ(I, past[17]);
    EXPECT_EQ(Q, q);
  }
}

// A tone inside the pass band comes out as a counter-clockwise unit phasor
// within the transformer's ripple.
TEST(THilbert, ToneBecomesAnalytic) {
  constexpr double kRipple = 0.0047;  // |A(f)| - 1 stays within this from 0.05 to 0.45 fs
  const double pi = std::acos(-1.0);
  for (double f : {0.05, 0.225, 0.45}) {
    SCOPED_TRACE(f);
    THilbert h;
    double prevPhase = 0.0;
    for (int t = 0; t < 200; ++t) {
      double I, Q;
      h.Process(std::cos(2 * pi * f * t), I, Q);
      if (t < 40) continue;  // the window fills for 35 samples
      // The square doubles the ripple: 1.0047^2 - 1 = 0.00942, just under 2.1 * 0.0047 = 0.00987.
      EXPECT_NEAR(I * I + Q * Q, 1.0, 2.1 * kRipple) << "t " << t;
      const double phase = std::atan2(Q, I);
      if (t > 40) {
        // The remainder removes the full-turn jump where atan2 wraps from pi to -pi.
        EXPECT_NEAR(std::remainder(phase - prevPhase - 2 * pi * f, 2 * pi), 0.0, 0.01) << "t " << t;
      }
      prevPhase = phase;
    }
  }
}

TEST(THilbert, BlockFormMatchesPerSample) {
  ForEachCpuLevel([] {
    THilbert plain, block;
    // The sizes, each used twice, and 15 mixed runs of 3 take 11695 of the 12000 samples; more
    // sizes need a longer signal.
    ExpectPairBlockFormMatchesPerSample(plain, block, RandomSignal(12000, 4),
                                        {0, 1, 2, 3, 15, 16, 17, 35, 36, 63, 65, 1023, 1024, 1025, 2500});
  });
}

}  // namespace
