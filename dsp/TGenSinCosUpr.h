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
    Phase_ = Advance(Phase_, Step(Correction));
    ShiftedPhase_ = Shifted(Phase_);
    Second = Wave(Phase_, Amplitude_);
    First = Wave(ShiftedPhase_, Amplitude_);
  }

  // The pieces of Next, shared with the run's block form so that both do the
  // same operations in the same order. T is double or a GCC vector of
  // doubles (each lane then goes through exactly the scalar operations).

  // The phase advance per call for a correction.
  double Step(double Correction) const noexcept {
    double t = Increment_ + Correction;
    if (t < 0) t = 2 + t;  // a negative step is the same step plus a full turn
    return t;
  }
  // The phase after one advance by step, wrapped once only.
  static double Advance(double phase, double step) noexcept {
    const double advanced = phase + step;
    return (advanced > 1) ? advanced - 2 : advanced;
  }
  // The phase a quarter turn on.
  template <class T>
  static T Shifted(T phase) noexcept {
    return (phase + 0.5 > 1) ? phase - 1.5 : phase + 0.5;
  }
  // Amplitude * P(2|phase| - 1).
  template <class T>
  static T Wave(T phase, double amplitude) noexcept {
    const T a = 2 * Abs(phase) - 1;
    const T a2 = a * a;
    return ((amplitude * a) * 2) * (0.7725425 - a2 * (0.295085 - a2 * 0.0225425));
  }
  // Puts the oscillator where a Next that left Phase() at phase left it.
  void SetPhase(double phase) noexcept {
    Phase_ = phase;
    ShiftedPhase_ = Shifted(phase);
  }

  double Phase() const noexcept { return Phase_; }
  double ShiftedPhase() const noexcept { return ShiftedPhase_; }
  double Increment() const noexcept { return Increment_; }
  double Amplitude() const noexcept { return Amplitude_; }

 private:
  static double Abs(double x) noexcept { return std::fabs(x); }
  template <class T>
  static T Abs(T x) noexcept {  // a vector: clear each lane's sign bit, as fabs does
    using TBits = decltype(x < x);
    return reinterpret_cast<T>(reinterpret_cast<TBits>(x) & ~reinterpret_cast<TBits>(-T{}));
  }

  double Phase_;         // oscillator phase, half-turns, in (-1, 1]; starts at 0
  double ShiftedPhase_;  // Phase_ + 0.5 brought back into (-1, 1]; starts at 0
  double Increment_;     // nominal advance per sample, half-turns: 2 Frequency / SampleRate
  double Amplitude_;     // peak of both outputs
};
