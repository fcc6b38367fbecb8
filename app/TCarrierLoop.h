#pragma once
// The carrier tracking loop of a run and the two lock tests.
//
// At every decided symbol, while tracking is on, the phase error e (radians)
// drives a proportional-plus-integral loop whose output shifts the local
// carrier's phase step (half-turns per sample):
//   T := e * LoopKi + LoopInteg;  LoopInteg := T
//   FreqCorr := (e * LoopKp + T) * LoopGain
// that is 0.012 e plus 0.000015 times the sum of all errors so far. The
// carrier counts as locked while FreqCorr moves by less than 0.01 between
// two updates, the symbol clock while its correction moves by less than
// SymbolRate / 5 / SampleRate between two strobes.

#include <cmath>
#include <cstdint>

class TCarrierLoop {
 public:
  static constexpr double LoopKi = 0.0005;               // integral coefficient
  static constexpr double LoopKp = 0.4;                  // proportional coefficient
  static constexpr double LoopGain = 0.03;               // output gain
  static constexpr double CarrierLockThreshold = 0.01;   // largest locked change of FreqCorr, exclusive

  // The reset of a run: everything 0. The clock threshold is computed
  // here, SymbolRate / 5 / SampleRate in that order.
  TCarrierLoop(double symbolRate, std::int32_t sampleRate) noexcept;

  // One loop update with the decided symbol's phase error; true when the
  // carrier counts as locked afterwards.
  bool UpdateCarrier(double phaseErr) noexcept {
    const double t = phaseErr * LoopKi + LoopInteg_;
    LoopInteg_ = t;
    FreqCorr_ = (phaseErr * LoopKp + t) * LoopGain;
    const bool locked = std::fabs(FreqCorr_ - PrevFreqCorr_) < CarrierLockThreshold;
    PrevFreqCorr_ = FreqCorr_;
    return locked;
  }

  // The clock test at a strobe; true when the symbol clock counts as locked.
  bool UpdateClock(double clockCorr) noexcept {
    const bool locked = std::fabs(PrevClockCorr_ - clockCorr) < ClockThreshold_;
    PrevClockCorr_ = clockCorr;
    return locked;
  }

  double FreqCorr() const noexcept { return FreqCorr_; }
  double LoopInteg() const noexcept { return LoopInteg_; }
  double ClockThreshold() const noexcept { return ClockThreshold_; }

 private:
  double FreqCorr_ = 0.0;      // loop output, half-turns per sample added to the carrier's step
  double LoopInteg_ = 0.0;     // integrator, half-turns per sample / LoopGain
  double PrevFreqCorr_ = 0.0;  // FreqCorr after the previous update
  double PrevClockCorr_ = 0.0; // the clock's correction at the previous strobe, ramp units
  double ClockThreshold_;      // largest locked change of the clock correction, exclusive
};
