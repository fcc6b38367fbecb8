#pragma once
// The carrier frequency of a pass and its phase, as TPassSettings.h writes
// them: a steady carrier, a Doppler ramp or S-curve about the recording's
// middle, and a step where the station retuned.

#include <cstdint>

#include "TPassSettings.h"

class TCarrierSweep {
 public:
  // baseHz: fc + df; seconds: the recording's length T.
  TCarrierSweep(double baseHz, const TPassSettings& pass, double sampleRate, double seconds);

  // f(tau), Hz, tau seconds from the recording's start.
  double FrequencyAt(double tau) const noexcept;
  // The integral of f from 0 to sample t, in cycles, less whole cycles
  // (0 <= result < 1): the carrier's angle over 2 pi.
  double CycleFraction(std::int64_t t) const noexcept;

 private:
  double SweepCycles(double tau) const noexcept;  // integral of D and the step, cycles

  double BaseCyclesPerSample_;  // (fc + df) / Fs
  double SampleRate_;           // Fs, Hz
  double Middle_;               // Tm, seconds
  double Rate_;                 // r, Hz per second (the S-curve's own when it had none)
  double Peak_;                 // P, Hz; 0 for a ramp
  double Width_;                // W, seconds
  double StepHz_, StepAt_;      // H, Hz; S, seconds
};
