#pragma once
// The pulse shape, roll-off and Es/N0 from the baseband's averaged power
// spectrum, once carrier and symbol rate are known.
//
// Model of the expected spectrum at baseband frequency f (Welch's estimate
// smears it by the Hann window's kernel K, which the model copies):
//   P(f) = a |H(f)|^2 (K * G)(f - f0) + b sum_k |H(f + k Fb)|^2
// G is the pulse's normalised spectrum (peak 1, integral Rs): sinc^2(f/Rs)
// for rectangular pulses, the raised-cosine shape with roll-off alpha for
// root-raised-cosine ones; H is the decimating filter (at the input rate)
// and the sum over k is the noise folded by the decimation. For each
// candidate shape a and b follow from weighted least squares (relative
// errors, as the bins of an averaged spectrum scatter in proportion to their
// mean); the shape with the smallest error wins and alpha is refined between
// grid points. Then the signal power is a Rs and
//   Es/N0 = a Rs / (Rs b) = a / b
// (b is the noise density of the complex baseband, the N0 of the issue's
// Es/N0 for real and complex recordings alike).

#include <optional>
#include <vector>

#include "coherent/CoherentTypes.h"
#include "coherent/common/PowerSpectrum.h"

namespace coherent {

struct TPulseFit {
  TPulse Pulse = TPulse::RootRaisedCosine;
  double Rolloff = 0.35;            // for root-raised-cosine pulses
  double SignalDensity = 0.0;       // a: signal power per hertz at the band's centre
  double FloorDensity = 0.0;        // b: noise power per hertz
  double Confidence = 0.0;          // of the pulse and roll-off, 0..1 (1 when both were given)
};

// What the decimating filter does to each bin of the spectrum: |H(f)|^2 and
// the folded sum, from its taps at the input rate.
struct TFilterGains {
  std::vector<double> Signal;       // |H(f_k)|^2
  std::vector<double> Noise;        // sum_k |H(f_k + k Fb)|^2
};
TFilterGains FilterGains(const TPowerSpectrum& spectrum, const std::vector<float>& lowPass, double inputRate,
                         double basebandRate);

// centreHz: the carrier's baseband frequency; pulse / rolloff: given by the
// caller (taken as they are).
TPulseFit FitPulse(const TPowerSpectrum& spectrum, const TFilterGains& gains, double centreHz, double symbolRate,
                   std::optional<TPulse> pulse, std::optional<double> rolloff);

}  // namespace coherent
