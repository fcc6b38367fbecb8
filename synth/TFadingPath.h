#pragma once
// One fading path of the HF channel: a complex Gaussian process g(t) of zero
// mean and power P whose power spectrum is Gaussian,
//   S(f) = P / (sqrt(2 pi) s) exp(-f^2 / (2 s^2)),   s = spread / 2,
// so that its autocorrelation is E[g(t + tau) g*(t)] = P exp(-2 pi^2 s^2 tau^2).
//
// Made as the ITU's simulators make it: complex white Gaussian noise through
// a Gaussian filter, H(f) = exp(-f^2 / (4 s^2)), whose impulse response is
// Gaussian too (time deviation 1 / (2 sqrt(2) pi s)). The filter runs at
// PointsPerSpread points per second per hertz of spread (64 spectral
// deviations per point rate), where the process is smooth, and the points are
// joined by straight lines at the sample rate: the interpolation's images
// sit 64 deviations out and carry less than 1e-6 of P.

#include <complex>
#include <cstdint>
#include <vector>

#include "TNormalSource.h"

class TFadingPath {
 public:
  static constexpr double PointsPerSpread = 32.0;  // filter points per second per hertz of spread
  static constexpr double TailDeviations = 5.0;    // the filter reaches this many of its deviations out

  // meanPower P >= 0; spreadHz > 0; sampleRate > 0 (of the samples Next
  // gives). The seed selects the noise.
  TFadingPath(double meanPower, double spreadHz, double sampleRate, std::uint64_t seed);

  // g at the next sample (the first call gives g(0)).
  std::complex<double> Next() noexcept;

 private:
  // The filter's next point from a fresh noise sample.
  std::complex<double> NewPoint() noexcept;

  std::vector<double> Taps_;                  // the Gaussian filter, sum of squares P
  std::vector<std::complex<double>> Noise_;   // the last Taps_.size() inputs at i and i + size (no wrap test)
  std::size_t Head_ = 0;                      // slot of the newest input
  TNormalSource Normal_;
  double PointsPerSample_ = 0.0;              // filter points per sample
  std::int64_t Sample_ = 0;                   // the next sample's index
  std::int64_t Point_ = 0;                    // index of the point Left_ holds
  std::complex<double> Left_, Right_;         // points Point_ and Point_ + 1
};
