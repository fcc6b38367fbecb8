#pragma once
// Ramp (sawtooth) generator, the phase of the symbol clock.
//
// The value climbs by Increment + Correction per call from -Amplitude and,
// once a step would go strictly above +Amplitude, restarts exactly at
// -Amplitude, dropping the overshoot. A step that lands exactly on the top is
// held and returned, so an uncorrected period lasts
// floor(2 Amplitude / Increment) + 1 samples (41 for Increment 5, Amplitude 100).
// Nothing pulls a value pushed below -Amplitude by a negative correction back.

class TGenPila {
 public:
  // Frequency: repetitions per second (Hz); Amplitude: the peak; SampleRate
  // in Hz (> 0, not checked).
  TGenPila(double Frequency, double Amplitude, double SampleRate);

  // Returns the present value, then advances by Increment + Correction
  // (Correction in the ramp's own units per sample).
  double Next(double Correction) noexcept {
    NextValue_ = (Increment_ + Value_) + Correction;
    if (NextValue_ > Amplitude_) NextValue_ = -Amplitude_;
    const double present = Value_;
    Value_ = NextValue_;
    return present;
  }

  double Value() const noexcept { return Value_; }
  double Increment() const noexcept { return Increment_; }
  double Amplitude() const noexcept { return Amplitude_; }

 private:
  double Value_;      // value the next Next returns; <= Amplitude, starts at -Amplitude
  double Increment_;  // nominal rise per sample: 2 Frequency Amplitude / SampleRate
  double Amplitude_;  // peak of the ramp
  double NextValue_;  // value worked out by the latest Next before it becomes Value_
};
