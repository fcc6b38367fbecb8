#pragma once
// Controlled quadrature oscillator: the receiver's local carrier.
//
// A phase accumulator in half-turns (angle = pi * Phase, Phase in (-1, 1])
// advances by Increment + Correction per call. Two outputs a quarter turn
// apart are shaped by the odd polynomial
//   P(w) = 2w (0.7725425 - w^2 (0.295085 - 0.0225425 w^2)),
// which follows sin(pi w / 2) on [-1, 1] within 0.0072 with P(+-1) = +-1:
// with w = 2|p| - 1 it gives about -cos(pi p). No trigonometric function
// is evaluated per sample.
//   Second = Amplitude * P(2|Phase| - 1)          ~ -Amplitude cos(pi Phase)
//   First  = Amplitude * P(2|ShiftedPhase| - 1)   ~  Amplitude sin(pi Phase)
// Phase stays in (-1, 1] only while Increment + Correction is in [-2, 2)
// (frequency below the sample rate in magnitude); that is the caller's limit.

#include <cmath>

class TGenSinCosUpr {
 public:
  // Frequency in Hz, Amplitude the peak of both outputs, SampleRate in Hz
  // (> 0, not checked).
  TGenSinCosUpr(double Frequency, double Amplitude, double SampleRate);

  // Advances the phase by Increment + Correction half-turns and writes the
  // outputs for the new phase: First ~ Amplitude sin, Second ~ -Amplitude cos.
  void Next(double Correction, double& First, double& Second) noexcept {
    double t = Increment_ + Correction;
    if (t < 0) t = 2 + t;  // a negative step is the same step plus a full turn
    const double advanced = Phase_ + t;
    Phase_ = (advanced > 1) ? advanced - 2 : advanced;  // wrapped once only
    ShiftedPhase_ = (Phase_ + 0.5 > 1) ? Phase_ - 1.5 : Phase_ + 0.5;
    const double a = 2 * std::fabs(Phase_) - 1;
    const double a2 = a * a;
    Second = ((Amplitude_ * a) * 2) * (0.7725425 - a2 * (0.295085 - a2 * 0.0225425));
    const double b = 2 * std::fabs(ShiftedPhase_) - 1;
    const double b2 = b * b;
    First = ((Amplitude_ * b) * 2) * (0.7725425 - b2 * (0.295085 - b2 * 0.0225425));
  }

  double Phase() const noexcept { return Phase_; }
  double ShiftedPhase() const noexcept { return ShiftedPhase_; }
  double Increment() const noexcept { return Increment_; }
  double Amplitude() const noexcept { return Amplitude_; }

 private:
  double Phase_;         // oscillator phase, half-turns, in (-1, 1]; starts at 0
  double ShiftedPhase_;  // Phase_ + 0.5 brought back into (-1, 1]; starts at 0
  double Increment_;     // nominal advance per sample, half-turns: 2 Frequency / SampleRate
  double Amplitude_;     // peak of both outputs
};
