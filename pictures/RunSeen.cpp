/*
 * Brings the results of the two receivers into one TRunSeen, so that the pictures need not know
 * which receiver ran. The coherent result already carries its quality figures and eye, which are
 * copied; for the classic one the points are normalised, EVM and Es/N0 are worked out here and
 * ClockView makes the eye. Sample positions become seconds in both.
 */
#include "RunSeen.h"

#include <cmath>
#include <numbers>

TRunSeen CoherentSeen(const std::string& file, const TSamplesView& samples, const coherent::TCoherentResult& result) {
  TRunSeen seen;
  seen.FileName = file;
  seen.Receiver = TSeenReceiver::Coherent;
  seen.SampleRate = samples.SampleRate;
  seen.Complex = samples.Complex();
  const coherent::TEstimate& e = result.Estimate;
  seen.CarrierHz = e.Params.CarrierHz;
  seen.SymbolRate = e.Params.SymbolRate;
  seen.Phases = e.Params.Phases;
  // An empty or reversed band leaves the default limits in place.
  if (e.BandHighHz > e.BandLowHz) seen.BandLowHz = e.BandLowHz, seen.BandHighHz = e.BandHighHz;
  seen.EvmPercent = result.EvmPercent;
  seen.EsN0dB = e.EsN0dB;
  seen.Points.reserve(result.Symbols.size());
  for (const coherent::TSymbol& s : result.Symbols) seen.Points.emplace_back(s.I, s.Q);
  seen.Eye.Kind = TEyeSeen::TKind::MatchedFilter;
  seen.Eye.StepsPerSymbol = result.Eye.StepsPerSymbol;
  seen.Eye.Values = result.Eye.Values;
  // Each transmission from its first symbol to its last, with its own carrier and sweep.
  for (const coherent::TSymbol& s : result.Symbols) {
    const double at = static_cast<double>(s.SamplePos) / samples.SampleRate;
    const auto burst = static_cast<std::size_t>(s.Burst);
    // A new mark opens when the burst number reaches the count so far: bursts 0, 0, 1 open marks
    // at the first and third symbols. This relies on symbols grouped by burst and numbered from 0
    // without gaps, since the end time goes to the last mark.
    if (seen.Bursts.size() <= burst) {
      const coherent::TSignalParams& p = burst < result.Bursts.size() ? result.Bursts[burst].Params : e.Params;
      TBurstMark span;
      span.StartS = at;
      span.CarrierHz = p.CarrierHz;
      span.SweepHzPerS = p.SweepHzPerS;
      span.SweepCentreS = p.SweepCentreS;
      seen.Bursts.push_back(span);
    }
    seen.Bursts.back().EndS = at;
  }
  return seen;
}

TRunSeen ClassicSeen(const std::string& file, const TSamplesView& samples, const TClassicSettings& settings,
                     int phases, const TClassicStrobes& strobes) {
  TRunSeen seen;
  seen.FileName = file;
  seen.Receiver = TSeenReceiver::Classic;
  seen.SampleRate = samples.SampleRate;
  seen.CarrierHz = settings.CarrierHz;
  seen.SymbolRate = settings.SymbolRate;
  seen.Phases = phases;
  seen.BandLowHz = settings.CarrierHz - settings.BandHz / 2.0;
  seen.BandHighHz = settings.CarrierHz + settings.BandHz / 2.0;
  double power = 0.0;
  for (const auto& p : strobes.Points) power += std::norm(std::complex<double>(p));
  // Brings the mean power to 1, so points all at amplitude 2000 are scaled by 1/2000; silence
  // keeps the scale 1 and avoids a division by zero.
  const double scale = power > 0.0 ? 1.0 / std::sqrt(power / static_cast<double>(strobes.Points.size())) : 1.0;
  double error = 0.0;
  seen.Points.reserve(strobes.Points.size());
  for (const auto& p : strobes.Points) {
    const std::complex<double> q = std::complex<double>(p) * scale;
    const double step = 2.0 * std::numbers::pi / phases;
    // With four phases a point at 100 degrees gives 100 / 90 = 1.11, rounded to 1, so its error is
    // measured from the ideal point at 90 degrees.
    const double nearest = std::round(std::arg(q) / step) * step;
    error += std::norm(q - std::polar(1.0, nearest));
    seen.Points.emplace_back(q);
  }
  if (!seen.Points.empty()) {
    const double evm = std::sqrt(error / static_cast<double>(seen.Points.size()));
    seen.EvmPercent = 100.0 * evm;
    // An EVM of 0.1 (10 %) gives 20 dB. A zero EVM would give infinity, so 0 is stored instead.
    seen.EsN0dB = evm > 0.0 ? -20.0 * std::log10(evm) : 0.0;
  }
  seen.Eye = ClockView(samples, settings, strobes.Positions);
  // The classic run counts as a single transmission, from its first strobe to its last.
  if (!strobes.Positions.empty()) {
    TBurstMark span;
    span.StartS = strobes.Positions.front() / samples.SampleRate;
    span.EndS = strobes.Positions.back() / samples.SampleRate;
    span.CarrierHz = settings.CarrierHz;
    seen.Bursts.push_back(span);
  }
  return seen;
}
