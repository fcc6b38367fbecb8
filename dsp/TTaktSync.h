#pragma once
// Symbol clock recovery from a two-level timing signal.
//
// A ramp from -100 to +100 spans one symbol period; its restart is the
// symbol strobe. At each sign change of the input the negated ramp value is
// the timing error e; a proportional-plus-integral loop turns it into a
// correction of the ramp's rise, applied at the next Step:
//   Integrator += e * IntegralGain
//   Correction  = e * ProportionalGain + Integrator
// The loop settles when the sign changes fall where the ramp crosses zero,
// halfway between two strobes. Errors and corrections are in ramp units
// (200 units per symbol).

#include "TGenPila.h"

class TTaktSync {
 public:
  // SymbolRate in baud, SampleRate in Hz (> 0, not checked); the receiver
  // uses gains 0.0005 and 0.5.
  TTaktSync(double SymbolRate, double SampleRate, double IntegralGain, double ProportionalGain);

  // One input sample. Writes the new loop output into Correction and returns
  // true when this sample is a symbol strobe.
  bool Step(double X, double& Correction) noexcept {
    const double p = X * PrevInput_;
    PrevInput_ = X;
    // An exact 0 product is no event: an input of 0 hides the sign change.
    const double s = (p < 0) ? -1.0 : 0.0;
    const double r = Ramp_.Next(Correction_);  // moved by the previous Step's output
    const double e = s * r;
    Integrator_ = (e * IntegralGain_) + Integrator_;
    Correction_ = (e * ProportionalGain_) + Integrator_;
    Correction = Correction_;
    // The ramp fell through zero: normally its restart to -Amplitude.
    const bool strobe = r < PrevRamp_ && r * PrevRamp_ < 0;
    PrevRamp_ = r;
    return strobe;
  }

  // Step with the loop's arithmetic left out where it cannot change a bit:
  // between sign changes e is a zero, e * gain + Integrator is Integrator
  // (which never holds -0: it starts at +0, and a sum is -0 only from two),
  // so Integrator stays and Correction becomes Integrator. The only
  // difference is that 0 * r is not formed, so an infinite ramp value, which
  // an overflow flag has already announced, raises no invalid-operation flag
  // of its own. For callers that redo a stretch with Step once any fault
  // flag is up (TReceiverTail).
  bool StepQuietly(double X, double& Correction) noexcept {
    const double p = X * PrevInput_;
    PrevInput_ = X;
    const double r = Ramp_.Next(Correction_);
    if (p < 0) [[unlikely]] {
      const double e = -1.0 * r;
      Integrator_ = (e * IntegralGain_) + Integrator_;
      Correction_ = (e * ProportionalGain_) + Integrator_;
    } else {
      Correction_ = Integrator_;
    }
    Correction = Correction_;
    const bool strobe = r < PrevRamp_ && r * PrevRamp_ < 0;
    PrevRamp_ = r;
    return strobe;
  }

  const TGenPila& Ramp() const noexcept { return Ramp_; }
  double Integrator() const noexcept { return Integrator_; }
  double Correction() const noexcept { return Correction_; }

 private:
  TGenPila Ramp_;            // symbol clock phase, -100 .. +100 per symbol
  double PrevInput_;         // input of the previous Step; starts at 0
  double Integrator_;        // accumulated part of the correction, ramp units per sample
  double IntegralGain_;      // gain of the accumulating path
  double ProportionalGain_;  // gain of the direct path
  double Correction_;        // loop output of the latest Step, ramp units per sample
  double PrevRamp_;          // ramp value the previous Step obtained; starts at 0
};
