/*
 * Evaluates a moving carrier's frequency and phase in closed form, so no error builds up from
 * sample to sample. CycleFraction adds the steady carrier's cycles to SweepCycles, which
 * integrates the other terms of FrequencyAt; a change to one formula needs its match in the other.
 */
#include "TCarrierSweep.h"

#include <cmath>

TCarrierSweep::TCarrierSweep(double baseHz, const TPassSettings& pass, double sampleRate, double seconds)
    : BaseCyclesPerSample_(baseHz / sampleRate),
      SampleRate_(sampleRate),
      Middle_(seconds / 2.0),
      Rate_(pass.DopplerRate),
      Peak_(pass.PassDopplerHz),
      Width_(1.0),
      StepHz_(pass.StepHz),
      StepAt_(pass.StepAtSeconds) {
  if (Peak_ > 0.0) {
    // Example: a peak of 3000 Hz over 600 s gives -20 Hz per second and a width of 150 s, so the
    // ends lie at x = -2 and 2, about 89% of the peak.
    if (Rate_ == 0.0) Rate_ = -4.0 * Peak_ / (seconds > 0.0 ? seconds : 1.0);
    Width_ = Peak_ / std::abs(Rate_);
  }
}

double TCarrierSweep::FrequencyAt(double tau) const noexcept {
  const double step = tau >= StepAt_ ? StepHz_ : 0.0;
  const double base = BaseCyclesPerSample_ * SampleRate_;
  if (Peak_ > 0.0) {
    const double x = (tau - Middle_) / Width_;
    return base + std::copysign(Peak_, Rate_) * x / std::sqrt(1.0 + x * x) + step;
  }
  return base + Rate_ * (tau - Middle_) + step;
}

double TCarrierSweep::SweepCycles(double tau) const noexcept {
  const double step = tau > StepAt_ ? StepHz_ * (tau - StepAt_) : 0.0;
  if (Peak_ > 0.0) {
    // W sqrt(1 + x^2) is the integral of x / sqrt(1 + x^2) over tau.
    const double x = (tau - Middle_) / Width_, x0 = -Middle_ / Width_;
    // Subtracting the value at x0 makes the sweep's integral start from zero at tau = 0.
    return std::copysign(Peak_, Rate_) * Width_ * (std::sqrt(1.0 + x * x) - std::sqrt(1.0 + x0 * x0)) + step;
  }
  return Rate_ * (tau * tau / 2.0 - Middle_ * tau) + step;
}

double TCarrierSweep::CycleFraction(std::int64_t t) const noexcept {
  // Whole cycles taken out of each part before they are added, so the sum
  // keeps its fraction at any length.
  const double base = static_cast<double>(t) * BaseCyclesPerSample_;
  const double sweep = SweepCycles(static_cast<double>(t) / SampleRate_);
  // floor also brings a negative sweep into range: -0.25 becomes 0.75.
  const double cycles = (base - std::floor(base)) + (sweep - std::floor(sweep));
  return cycles - std::floor(cycles);
}
