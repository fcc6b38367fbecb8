#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

#include "base/Pi.h"
#include "coherent/demodulate/LineTrack.h"
#include "synth/TNormalSource.h"

namespace coherent {
namespace {

constexpr std::int64_t kSteps = 1 << 17;

// A line of unit amplitude whose phase follows `phase`, in complex noise of
// deviation `sigma` per component.
std::vector<std::complex<float>> Line(const std::function<double(double)>& phase, double sigma, std::uint64_t seed) {
  TNormalSource normal(seed);
  std::vector<std::complex<float>> x(kSteps);
  for (std::int64_t t = 0; t < kSteps; ++t) {
    const std::complex<double> v = std::polar(1.0, phase(static_cast<double>(t))) +
                                   std::complex<double>(sigma * normal.Next(), sigma * normal.Next());
    x[static_cast<std::size_t>(t)] = std::complex<float>(v);
  }
  return x;
}

// The phasors read from memory.
TComplexSource SourceOf(const std::vector<std::complex<float>>& x) {
  return [&x](std::size_t first, std::span<std::complex<float>> out) {
    std::copy_n(x.begin() + static_cast<std::ptrdiff_t>(first), out.size(), out.begin());
  };
}

// Levels of wander from a clean oscillator to a poor one, as the carrier
// offers them (rad^2 per step for the phase, (rad/step)^2 per step for the rate).
TLineTrackSettings Settings() {
  TLineTrackSettings s;
  s.MaxFrequency = 0.02;
  s.Wander = {{1e-9, 1e-16}, {1e-7, 1e-13}, {1e-5, 1e-10}, {1e-3, 1e-7}};
  return s;
}

struct TTrackCase {
  const char* What;
  std::function<double(double)> Phase;  // the truth, radians at a step
  double EventAt = -1.0;                // a step or slip here (none: -1)
  double Settle = 0.0;                  // steps after it left out of the check
  double Worst = 0.0, Rms = 0.0;        // radians, elsewhere
};

// The track follows the line's phase, whole turns included, through a
// steady offset, a frequency that drifts, a frequency that steps and a
// phase that slips; after a step or slip it settles back within a few
// blocks on the same side of the turn (a slip of 1 rad is read as 1 rad,
// not as 1 rad less a turn), and the mean frequency is the line's.
TEST(LineTrack, FollowsDriftStepsAndSlips) {
  const double f0 = 0.003;  // cycles per step
  const double half = static_cast<double>(kSteps) / 2.0;
  const TTrackCase cases[] = {
      {"a steady line", [=](double t) { return 0.7 + kTwoPi * f0 * t; }, -1.0, 0.0, 0.03, 0.01},
      {"a steady line below 0", [=](double t) { return -2.0 - kTwoPi * f0 * t; }, -1.0, 0.0, 0.03, 0.01},
      {"a linear drift of 0.002 cycles per step over the run",
       [=](double t) { return 0.1 + kTwoPi * (f0 * t + 0.002 / kSteps * t * t / 2.0); }, -1.0, 0.0, 0.15, 0.04},
      {"a frequency step of 2e-4 cycles per step",
       [=](double t) { return 0.3 + kTwoPi * (f0 * t + (t > half ? 2e-4 * (t - half) : 0.0)); }, half, 3000.0, 0.15, 0.04},
      {"a phase slip of +1 rad", [=](double t) { return 0.3 + kTwoPi * f0 * t + (t > half ? 1.0 : 0.0); }, half,
       3000.0, 0.15, 0.04},
      {"a phase slip of -2 rad", [=](double t) { return 0.3 + kTwoPi * f0 * t - (t > half ? 2.0 : 0.0); }, half,
       3000.0, 0.15, 0.04},
  };
  std::uint64_t seed = 3;
  for (const TTrackCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::vector<std::complex<float>> x = Line(c.Phase, 0.7, seed++);
    const TLineTrack track(SourceOf(x), kSteps, Settings());
    // The track's turns are counted from the first block's phase: one
    // whole number of turns for the whole run.
    const double turns = std::round((track.PhaseAt(0.0) - c.Phase(0.0)) / kTwoPi);
    double worst = 0.0, worstAt = 0.0, sum2 = 0.0;
    int count = 0;
    for (double t = 0.0; t < static_cast<double>(kSteps); t += 101.5) {
      if (c.EventAt >= 0.0 && t >= c.EventAt - c.Settle && t <= c.EventAt + c.Settle) continue;
      const double error = std::abs(track.PhaseAt(t) - c.Phase(t) - kTwoPi * turns);
      if (error > worst) worst = error, worstAt = t;
      sum2 += error * error, ++count;
    }
    EXPECT_LT(worst, c.Worst) << "at step " << worstAt;
    EXPECT_LT(std::sqrt(sum2 / count), c.Rms);
    const double span = static_cast<double>(kSteps - 1);
    EXPECT_NEAR(track.Frequency(), (c.Phase(span) - c.Phase(0.0)) / kTwoPi / span, 1e-6);
    EXPECT_EQ(track.Overruled(), 0);
    EXPECT_TRUE(track.SeenAt(kSteps / 4));
  }
}

// Between block centres the phase runs straight: a segment's slope carried
// from any step in it to its end gives PhaseAt there, and PieceAt hands out
// the same slope up to the first whole step past that end (the carrier's
// turn steps symbol by symbol on these).
TEST(LineTrack, PiecesJoinThePhase) {
  const std::vector<std::complex<float>> x =
      Line([](double t) { return 0.2 + kTwoPi * (0.004 * t + 1e-8 * t * t); }, 0.5, 9);
  const TLineTrack track(SourceOf(x), kSteps, Settings());
  for (const double step : {-3.0, 0.0, 5.0, 1000.25, kSteps / 3.0, kSteps - 2.0, kSteps + 10.0}) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    const TLineTrack::TSegment segment = track.SegmentAt(step);
    EXPECT_LE(segment.From, step);
    EXPECT_GT(segment.Until, step);
    // Past the first and last centres the slope runs on without end.
    const double end = std::isinf(segment.Until) ? step + 50.0 : segment.Until;
    const double start = std::isinf(segment.From) ? step - 50.0 : segment.From;
    EXPECT_NEAR(track.PhaseAt(start) + segment.Slope * (end - start), track.PhaseAt(end), 1e-9 * (1.0 + std::abs(track.PhaseAt(end))));
    if (step >= 0.0 && step == std::floor(step)) {
      const TLineTrack::TPiece piece = track.PieceAt(static_cast<std::int64_t>(step));
      EXPECT_EQ(piece.Slope, segment.Slope);
      if (!std::isinf(segment.Until)) {
        EXPECT_EQ(piece.End, static_cast<std::int64_t>(std::ceil(segment.Until)));
      }
    }
  }
}

}  // namespace
}  // namespace coherent
