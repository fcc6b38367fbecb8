#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "base/Pi.h"
#include "coherent/demodulate/CarrierPhase.h"
#include "synth/TNormalSource.h"

namespace coherent {
namespace {

struct TRotationCase {
  int Phases;
  double EsN0dB;
  double StartRad;    // the carrier's phase at symbol 0
  double OffsetHz;    // a residual offset turning it on
};

// Random M-PSK symbols at unit energy turned by a known carrier, in complex
// noise at the given Es/N0.
std::vector<TSample> Symbols(const TRotationCase& c, double symbolRate, int count, std::uint64_t seed) {
  TNormalSource normal(seed);
  const double sigma = std::sqrt(0.5 * std::pow(10.0, -c.EsN0dB / 10.0));
  std::vector<TSample> z(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int digit = static_cast<int>(std::floor((normal.Next() + 8.0) * 997.0)) % c.Phases;
    const double carrier = c.StartRad + kTwoPi * c.OffsetHz * i / symbolRate;
    const std::complex<double> v =
        std::polar(1.0, kTwoPi * digit / c.Phases + carrier) + std::complex<double>(sigma * normal.Next(), sigma * normal.Next());
    z[static_cast<std::size_t>(i)] = TSample(v);
  }
  return z;
}

// The carrier's phase at every symbol, up to one multiple of 2 pi / M for
// the whole run (the ambiguity the receiver resolves later): starting
// phases on both sides of an ambiguity's edge, offsets either way, each
// modulation near the lowest Es/N0 it is decoded at.
TEST(CarrierPhase, RecoversAKnownRotationModuloTheAmbiguity) {
  const double rate = 200.0;
  const int count = 20000;
  const double pi = std::numbers::pi;
  const TRotationCase cases[] = {
      {2, 6.0, 0.3, 0.0},        {2, 6.0, pi / 2 - 0.02, 0.4}, {2, 10.0, -pi / 2 + 0.02, -0.7},
      {4, 8.0, 0.0, 0.25},       {4, 8.0, pi / 4 - 0.02, -0.3}, {4, 12.0, 3.0, 0.9},
      {8, 12.0, 0.1, 0.0},       {8, 12.0, pi / 8 - 0.01, 0.6}, {8, 16.0, -2.0, -0.45},
  };
  std::uint64_t seed = 1;
  for (const TRotationCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Phases << " phases at " << c.EsN0dB << " dB, start " << c.StartRad
                                    << " rad, offset " << c.OffsetHz << " Hz");
    const std::vector<TSample> z = Symbols(c, rate, count, seed++);
    const TCarrierPhase carrier(z, c.Phases, rate);
    const double step = kTwoPi / c.Phases;
    // The one multiple of 2 pi / M, from the first symbol.
    const double ambiguity = std::round((carrier.PhaseAt(0.0) - c.StartRad) / step);
    double worst = 0.0, sumSquares = 0.0;
    int locked = 0;
    for (int i = 0; i < count; ++i) {
      const double truth = c.StartRad + kTwoPi * c.OffsetHz * i / rate;
      const double error = carrier.PhaseAt(i) - truth - step * ambiguity;
      worst = std::max(worst, std::abs(error));
      sumSquares += error * error;
      locked += carrier.LockedAt(i);
    }
    // A slip would show as an error of a whole 2 pi / M, a wrong scale of
    // the M-th power's phase as a growing one.
    EXPECT_LT(worst, 0.1);
    EXPECT_LT(std::sqrt(sumSquares / count), 0.02);
    EXPECT_NEAR(carrier.OffsetHz(), c.OffsetHz, 1e-3);
    EXPECT_GT(locked, count * 99 / 100);
    EXPECT_EQ(carrier.Overruled(), 0);
  }
}

}  // namespace
}  // namespace coherent
