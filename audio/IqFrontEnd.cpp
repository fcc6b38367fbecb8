#include "IqFrontEnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/Pi.h"
#include "base/SampleRates.h"
#include "coherent/common/PowerSpectrum.h"
#include "coherent/estimate/BandFinder.h"

namespace {

// The survey: transforms of up to this many points (37 Hz bins at 2.4 MHz,
// enough for a narrow band in a wide capture), this many of them averaged.
constexpr std::size_t kSurveyFft = std::size_t{1} << 16;
constexpr std::size_t kSurveySegments = 96;
// A nominal carrier's band is looked for this far either side of it, at
// least; a nominal symbol rate widens that to the rate.
constexpr double kNearRangeHz = 2000.0;
// The output rate keeps this many times the band's half extent (the band
// and as much noise beside it, for the receiver's own search and floor),
// and this many samples per symbol of its half-power width.
constexpr double kExtentShare = 4.0, kSamplesPerWidth = 8.0;

}  // namespace

coherent::THints TIqFrontEnd::ToOutputTerms(coherent::THints hints) const {
  if (hints.CarrierHz) *hints.CarrierHz -= CenterHz;
  return hints;
}

void TIqFrontEnd::ToInputTerms(coherent::TEstimate& estimate) const {
  // What the receiver says it saw names frequencies of its own input: say
  // where that input's 0 Hz lies in the recording.
  if (!estimate.Found && !estimate.Seen.empty() && CenterHz != 0.0) {
    char centre[64];
    std::snprintf(centre, sizeof centre, "%.1f", CenterHz);
    estimate.Seen += std::string("; frequencies there are counted from ") + centre + " Hz of the recording";
  }
  estimate.Params.CarrierHz += CenterHz;
  if (estimate.BandLowHz != 0.0 || estimate.BandHighHz != 0.0) {  // (0, 0) says none was seen
    estimate.BandLowHz += CenterHz;
    estimate.BandHighHz += CenterHz;
  }
}

void TIqFrontEnd::ToInputTerms(coherent::TCoherentResult& result) const {
  ToInputTerms(result.Estimate);
  for (coherent::TSymbol& s : result.Symbols) s.SamplePos *= Decimation;
  for (coherent::TBurstResult& b : result.Bursts) b.Params.CarrierHz += CenterHz;
}

TIqFrontEnd PlanIqFrontEnd(double inputRate, const TIqSurveySource& source, std::size_t length,
                           const coherent::THints& hints) {
  TIqFrontEnd plan;
  plan.InputRate = inputRate;
  const int fewest = static_cast<int>(std::ceil(inputRate / MaxSampleRate));  // the receiver's rate at most
  plan.Decimation = std::max(fewest, 1);

  double keepHalf = 0.0, width = 0.0;
  if (hints.CarrierHz) plan.CenterHz = *hints.CarrierHz;
  if (length >= 4) {
    const std::size_t fft = std::min(kSurveyFft, coherent::PowerOfTwoBelow(length));
    const coherent::TPowerSpectrum spectrum =
        coherent::ComplexPowerSpectrum(source, length, inputRate, fft, kSurveySegments);
    const double nearRange = std::max({kNearRangeHz, hints.SymbolRate.value_or(0.0), 4.0 * spectrum.BinHz});
    const coherent::TBand band =
        hints.CarrierHz ? coherent::FindBand(spectrum, hints.CarrierHz, nearRange) : coherent::FindBand(spectrum);
    // Samples that are no numbers make no band (the reading refuses them after).
    const bool finite = std::isfinite(band.CenterHz) && std::isfinite(band.LowHz) && std::isfinite(band.HighHz) &&
                        std::isfinite(band.WidthHz);
    if (band.Kind == coherent::TBand::TKind::Band && finite) {
      if (!hints.CarrierHz) plan.CenterHz = band.CenterHz;
      keepHalf = std::max(band.HighHz - plan.CenterHz, plan.CenterHz - band.LowHz);
      width = band.WidthHz;
    }
  }
  // The widest pulse at a nominal rate: (1 + 1) Rs / 2 either side.
  if (hints.SymbolRate) keepHalf = std::max(keepHalf, *hints.SymbolRate);
  // The mixer's phasors repeat every kMixPeriod samples.
  const double grid = inputRate / static_cast<double>(kMixPeriod);
  plan.CenterHz = std::round(plan.CenterHz / grid) * grid;
  if (keepHalf > 0.0) {
    const double need = std::max({kExtentShare * keepHalf, kSamplesPerWidth * width, kMinOutputRate});
    plan.Decimation = std::max(plan.Decimation, static_cast<int>(std::floor(inputRate / need)));
  }
  return plan;
}

TIqDecimator::TIqDecimator(const TIqFrontEnd& plan) : Resampler_(plan.InputRate, plan.OutputRate()) {
  const double cycles = plan.CenterHz / plan.InputRate * static_cast<double>(kMixPeriod);  // whole: see the plan
  const auto k = static_cast<long long>(std::llround(cycles));
  if (k == 0) return;
  Turn_.resize(kMixPeriod);
  for (std::size_t n = 0; n < kMixPeriod; ++n) {
    // k n taken modulo the period first, so the angle stays exact in double.
    const auto turn = static_cast<double>((static_cast<unsigned long long>(k) * n) % kMixPeriod);
    const double angle = -kTwoPi * turn / static_cast<double>(kMixPeriod);
    Turn_[n] = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
  }
}

std::span<const std::complex<float>> TIqDecimator::Process(std::span<const std::complex<float>> in) {
  if (Turn_.empty()) return Resampler_.Process(in);
  if (Mixed_.size() < in.size()) Mixed_.resize(in.size());
  std::size_t done = 0;
  while (done < in.size()) {  // up to the end of the table, then round again
    const std::size_t run = std::min(in.size() - done, kMixPeriod - Phase_);
    const std::complex<float>* x = in.data() + done;
    const std::complex<float>* t = Turn_.data() + Phase_;
    std::complex<float>* y = Mixed_.data() + done;
    for (std::size_t i = 0; i < run; ++i) {  // written out: std::complex's product checks for NaN on every sample
      const float a = x[i].real(), b = x[i].imag(), c = t[i].real(), d = t[i].imag();
      y[i] = {a * c - b * d, a * d + b * c};
    }
    done += run;
    Phase_ = (Phase_ + run) % kMixPeriod;
  }
  return Resampler_.Process({Mixed_.data(), in.size()});
}
