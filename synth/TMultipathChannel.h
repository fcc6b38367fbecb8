#pragma once
// The channel of TChannelSettings.h on a stream of complex samples:
//   y(t) = g1(t) x(t) + g2(t) x(t - d)
// with the fading paths of TFadingPath.h, or fixed real gains. A delay of a
// whole number of samples is exact; any other is read between the samples
// by a windowed-sinc interpolator (65 taps, Kaiser window, 60 dB; flat to
// 0.44 of the sample rate), which makes the output Latency() samples late.

#include <complex>
#include <cstdint>
#include <optional>
#include <vector>

#include "TChannelSettings.h"
#include "TFadingPath.h"

class TMultipathChannel {
 public:
  // overlap: Re E[x(t) x*(t - d)] / E|x|^2 for the signal sent, which the
  // fixed gains need to keep its mean power (TChannelSettings.h); the
  // fading paths do not use it. Throws as CheckChannelSettings does.
  TMultipathChannel(const TChannelSettings& settings, double sampleRate, std::uint64_t seed, double overlap = 0.0);

  // Takes the next input sample; gives the output Latency() samples back.
  std::complex<double> Push(std::complex<double> x) noexcept;

  int Latency() const noexcept { return Latency_; }
  // The fixed paths' gains (0 with fading paths).
  double FixedGain(int path) const noexcept { return path == 0 ? Fixed_[0] : Fixed_[1]; }

 private:
  std::optional<TFadingPath> Path1_, Path2_;  // fading paths, or none for fixed ones
  double Fixed_[2] = {0.0, 0.0};              // fixed gains g1, g2
  int Whole_ = 0;                             // the delay's whole samples (nearest)
  std::vector<double> Interpolator_;          // fractional delay taps, or none for a whole delay
  int Latency_ = 0;                           // samples
  std::vector<std::complex<double>> Ring_;    // past inputs at i and i + size (no wrap test)
  std::size_t Head_ = 0;                      // slot of the newest input
};
