#include "coherent/demodulate/EyeStretches.h"

#include <algorithm>
#include <cmath>

#include "base/Pi.h"
#include "coherent/demodulate/DecisionStage.h"

namespace coherent {

TEyeStretches::TEyeStretches(const std::vector<TSample>& samples, const TMatchedFilter& filter,
                             const TTimingTrack& timing, std::int64_t first, double period)
    : Period_(period) {
  const auto size = static_cast<std::int64_t>(samples.size());
  const auto symbols = static_cast<std::int64_t>((static_cast<double>(size) - timing.InstantOf(first)) / period);
  if (symbols <= 0) return;
  const std::int64_t count = std::min(symbols, static_cast<std::int64_t>(2 * TEyeTraces::kEyeTraces));
  const double reach = 1.01 * period;  // a little beyond one symbol: the clock's rate drifts
  for (std::int64_t j = 0; j < count; ++j) {
    TStretch s;
    s.Symbol = first + j * symbols / count;
    const double t = timing.InstantOf(s.Symbol);
    // A reading at instant u weighs the samples up to about u + Delay, TapsPerBranch of them.
    s.First = std::max<std::int64_t>(
        0, static_cast<std::int64_t>(std::floor(t - reach + filter.Delay())) - filter.TapsPerBranch() - 1);
    const std::int64_t end = std::min(size, static_cast<std::int64_t>(std::ceil(t + reach + filter.Delay())) + 2);
    if (end <= s.First) continue;
    s.Samples.assign(samples.begin() + s.First, samples.begin() + end);
    Stretches_.push_back(std::move(s));
  }
}

TEyeTraces TEyeStretches::Traces(TMatchedFilter& filter, const TTimingTrack& timing, const TCarrierPhase& carrier,
                                 double removed, std::int64_t firstSymbol, const std::vector<TSample>& points,
                                 int /*phases*/) const {
  TEyeTraces eye;
  const auto count = static_cast<std::int64_t>(points.size());
  std::vector<const TStretch*> shown;
  for (const TStretch& s : Stretches_)
    // A trace spans a symbol either side: keep those whose neighbours are symbols too.
    if (s.Symbol > firstSymbol && s.Symbol + 1 < firstSymbol + count) shown.push_back(&s);
  if (shown.empty()) return eye;
  // Every PSK point lies on one circle, so the points' mean magnitude is the
  // gain whatever the carrier's phase: no decision needed to measure it.
  double magnitudes = 0.0;
  for (const TSample& p : points) magnitudes += std::abs(std::complex<double>(p));
  const double gain = magnitudes > 0.0 ? magnitudes / static_cast<double>(count) : 1.0;
  const std::size_t traces = std::min(shown.size(), TEyeTraces::kEyeTraces);
  const int steps = eye.StepsPerSymbol;
  eye.Values.reserve(traces * (2 * static_cast<std::size_t>(steps) + 1));
  for (std::size_t k = 0; k < traces; ++k) {
    const TStretch& s = *shown[k * shown.size() / traces];
    const double j = static_cast<double>(s.Symbol - firstSymbol);
    const double t = timing.InstantOf(s.Symbol) - static_cast<double>(s.First);
    for (int step = -steps; step <= steps; ++step) {
      const double at = static_cast<double>(step) / steps;
      const std::complex<double> turn = std::polar(1.0 / gain, -(carrier.PhaseAt(j + at) - removed));
      const TSample reading = filter.At(s.Samples, t + at * Period_);
      eye.Values.push_back(TSample(std::complex<double>(reading) * turn));
    }
  }
  return eye;
}

}  // namespace coherent
