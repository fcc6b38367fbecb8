#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "coherent/common/SpectralLine.h"
#include "base/Pi.h"
#include "synth/TNormalSource.h"

namespace coherent {
namespace {

// Lines at centre + k spacing with the given amplitudes (k = -2..2), in
// complex white noise of unit variance per component.
std::vector<TSample> Comb(std::size_t n, double rate, double centre, double spacing, const double (&amplitudes)[5],
                          std::uint64_t seed) {
  TNormalSource normal(seed);
  std::vector<TSample> x(n);
  for (std::size_t t = 0; t < n; ++t) {
    std::complex<double> v(normal.Next(), normal.Next());
    for (int k = -2; k <= 2; ++k)
      v += std::polar(amplitudes[k + 2], kTwoPi * (centre + k * spacing) * static_cast<double>(t) / rate + 0.3 * k);
    x[t] = TSample(v);
  }
  return x;
}

TComplexSource SourceOf(const std::vector<TSample>& x) {
  return [&x](std::size_t first, std::span<TSample> out) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = x[first + i];
  };
}

// The fine pass measures a line far inside one coarse bin; the comb's
// centre wins even where noise or the pulse lifts a side line above it;
// a line too weak to tell from noise is not called one.
TEST(SpectralLine, FindsTheLineFinelyAndTheCombsCentre) {
  const double rate = 1000.0;
  const std::size_t n = 1 << 17;
  struct Case {
    const char* What;
    double Amplitudes[5];
    double Comb;      // spacing told to the search, 0: none
    bool Found;
  };
  const Case cases[] = {
      {"one line", {0, 0, 0.2, 0, 0}, 0.0, true},
      // A comb is symmetric about its centre; these are bent as noise might bend them.
      {"a comb, the tooth below higher", {0.06, 0.24, 0.2, 0.16, 0.06}, 100.0, true},
      {"a comb, the tooth above higher", {0.06, 0.16, 0.2, 0.24, 0.06}, 100.0, true},
      {"a comb, the centre highest", {0.05, 0.15, 0.2, 0.15, 0.05}, 100.0, true},
      {"too weak", {0, 0, 0.002, 0, 0}, 0.0, false},
  };
  const double centre = 37.123;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::vector<TSample> x = Comb(n, rate, centre, 100.0, c.Amplitudes, 9);
    TSpectralLineSearch search;
    search.LowHz = -150.0;
    search.HighHz = 250.0;
    search.FftSize = 1024;  // coarse bins of about 1 Hz
    search.CombSpacingHz = c.Comb;
    const TSpectralLine line = FindSpectralLine(SourceOf(x), n, rate, search);
    EXPECT_EQ(line.Found(), c.Found) << line.Score;
    if (c.Found) {
      // Over 2^17 samples (131 s) the line's own width is 0.008 Hz.
      EXPECT_NEAR(line.FrequencyHz, centre, 1e-3);
      EXPECT_GT(LineConfidence(line.Score), 0.5);
    } else {
      EXPECT_EQ(LineConfidence(line.Score), 0.0);
    }
  }
}

}  // namespace
}  // namespace coherent
