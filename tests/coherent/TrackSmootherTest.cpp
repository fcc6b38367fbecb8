#include "coherent/demodulate/TrackSmoother.h"
#include "base/Pi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace coherent {
namespace {

// A phase turning at a steady rate, seen only modulo one turn and through
// noise, with stretches of useless measurements (silence): the track
// unwraps it over many turns, bridges the gaps, and ends near the truth.
TEST(TrackSmoother, UnwrapsASteadyPhaseAcrossTurnsAndGaps) {
  struct Case {
    double Rate;     // rad per step
    double Noise;    // measurement deviation, rad
  };
  for (const Case c : {Case{0.9, 0.05}, Case{-2.5, 0.2}, Case{0.01, 0.5}}) {
    SCOPED_TRACE(testing::Message() << "rate " << c.Rate << ", noise " << c.Noise);
    std::mt19937_64 rng(7);
    std::normal_distribution<double> noise(0.0, c.Noise);
    const int n = 400;
    std::vector<TTrackStep> steps(n);
    for (int b = 0; b < n; ++b) {
      const double truth = 0.4 + c.Rate * b;
      const bool gap = (b >= 100 && b < 110) || b >= 390;
      steps[b] = {std::remainder(truth + noise(rng), kTwoPi), gap ? 100.0 : c.Noise * c.Noise};
    }
    TTrackNoise q;
    q.Phase = 1e-8;
    q.Rate = 1e-10;
    q.InitialRate = c.Rate + 0.02;  // a nearly right start, as the line search gives
    q.InitialRateVariance = 0.05 * 0.05;
    const TTrack track = SmoothTrack(steps, q);
    ASSERT_EQ(track.States.size(), steps.size());
    double worst = 0.0;
    for (int b = 0; b < n; ++b) worst = std::max(worst, std::abs(track.States[b].Phase - (0.4 + c.Rate * b)));
    EXPECT_LT(worst, 4.0 * c.Noise / std::sqrt(20.0) + 0.01);  // smoothing over many steps
    EXPECT_NEAR(track.States[n / 2].Rate, c.Rate, 0.01);
    EXPECT_FALSE(track.States[105].Measured);
    EXPECT_TRUE(track.States[200].Measured);
  }
}

// Under a model whose noise fits the data the likelihood is higher than
// under one that expects far too little or far too much wander; the
// forward passes alone (TrackLikelihoods) give the same figure as the whole
// smoothing.
TEST(TrackSmoother, LikelihoodPrefersTheFittingWander) {
  std::mt19937_64 rng(3);
  std::normal_distribution<double> step(0.0, 0.05), meas(0.0, 0.1);
  std::vector<TTrackStep> steps;
  double phase = 0.0;
  for (int b = 0; b < 500; ++b) {
    phase += step(rng);  // a random walk of 0.05 rad per step
    steps.push_back({std::remainder(phase + meas(rng), kTwoPi), 0.01});
  }
  std::vector<TTrackNoise> noises;
  for (const double wander : {0.05 * 0.05, 1e-7, 1.0}) {
    TTrackNoise q;
    q.Phase = wander;
    q.InitialRateVariance = 1e-4;
    noises.push_back(q);
  }
  const std::vector<double> alone = TrackLikelihoods(steps, noises);
  ASSERT_EQ(alone.size(), noises.size());
  for (std::size_t i = 0; i < noises.size(); ++i) EXPECT_EQ(alone[i], SmoothTrack(steps, noises[i]).LogLikelihood);
  const double fitting = alone[0];
  EXPECT_GT(fitting, alone[1]);
  EXPECT_GT(fitting, alone[2]);
}

}  // namespace
}  // namespace coherent
