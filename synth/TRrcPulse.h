#pragma once
// The root-raised-cosine pulse as a function of continuous time, for
// transmitting symbols on a clock that is not locked to the sample clock.
//
// liquid-dsp designs the pulse (liquid_firdes_rrcos) sampled at Oversampling
// points per symbol over Span symbols either side of its centre; between
// those points the pulse is interpolated linearly. That is a polyphase bank
// with Oversampling branches whose neighbours are blended for the phase in
// between: with 1024 branches the interpolation error stays near 1e-6 of the
// peak, far below any noise a test signal carries. The taps are scaled so
// that the truncated pulse has unit energy in symbol units,
//   integral p(x)^2 dx = 1   (x in symbols),
// so a stream of unit-magnitude symbols has mean power 1, exactly as with
// rectangular pulses.

#include <complex>
#include <vector>

class TRrcPulse {
 public:
  static constexpr int Span = 16;            // symbols either side of the centre
  static constexpr int Oversampling = 1024;  // table points per symbol

  // rolloff: excess bandwidth, 0 < rolloff <= 1. Throws std::invalid_argument otherwise.
  explicit TRrcPulse(double rolloff);

  // p(x), x in symbols from the pulse's centre; 0 for |x| >= Span.
  double operator()(double x) const noexcept {
    const double at = (x + Span) * Oversampling + 1.0;
    if (!(at >= 0.0 && at < static_cast<double>(Taps_.size() - 1))) return 0.0;
    const auto i = static_cast<std::size_t>(at);
    const double frac = at - static_cast<double>(i);
    return Taps_[i] + frac * (Taps_[i + 1] - Taps_[i]);
  }

  // sum over j < count of p(x0 - j) symbols[j]: the pulses of count
  // consecutive symbols, the first centred x0 symbols back. Needs
  // -Span <= x0 - (count - 1) and x0 <= Span. The pulses sit whole symbols
  // apart, so all share one interpolation phase: one polyphase branch.
  std::complex<double> Sum(double x0, const std::complex<double>* symbols, int count) const noexcept {
    const double at = (x0 + Span) * Oversampling + 1.0;
    const auto first = static_cast<std::ptrdiff_t>(at);
    const double frac = at - static_cast<double>(first);
    std::complex<double> sum{0.0, 0.0};
    for (int j = 0; j < count; ++j) {
      const double* tap = &Taps_[static_cast<std::size_t>(first - std::ptrdiff_t{j} * Oversampling)];
      sum += (tap[0] + frac * (tap[1] - tap[0])) * symbols[j];
    }
    return sum;
  }

 private:
  // p(i / Oversampling - Span) at index i + 1, 2 Span Oversampling + 1
  // points between a zero at each end, so a pulse's edges interpolate to 0.
  std::vector<double> Taps_;
};
