#include "coherent/TimingTrack.h"

#include <cmath>
#include <numbers>

namespace coherent {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The symbol rate is known to 0.1 %; the line is searched five times wider.
constexpr double kMaxRateError = 0.005;
// Blocks of at most 1024 symbols: a clock 0.1 % off moves by one symbol in
// that time, beyond which the line smears.
constexpr int kMaxBlockSteps = 1024 / TTimingTrack::kSymbolsPerStep;
// How far the clock may wander beyond a steady rate: its phase by about
// 0.001 symbol and its rate by about 1 part in 10^6 over 10^5 symbols.
constexpr double kPhaseWanderPerSymbol = 1e-9;   // symbols^2 per symbol
constexpr double kRateWanderPerSymbol = 1e-17;   // (symbols/symbol)^2 per symbol

}  // namespace

TLineTrack TTimingTrack::Track(TDemodulatorFeed& feed, std::span<const TSample> samples, TMatchedFilter& filter,
                               double samplesPerSymbol, int readingsPerSymbol) {
  const int perStep = kSymbolsPerStep * readingsPerSymbol;
  const double spacing = samplesPerSymbol / readingsPerSymbol;  // baseband samples between readings
  const auto readings =
      static_cast<std::int64_t>(std::floor(static_cast<double>(samples.size() - 1) / spacing)) + 1;
  std::vector<std::complex<float>> phasors(static_cast<std::size_t>((readings + perStep - 1) / perStep));
  // exp(-j 2 pi i / P) for the P readings of a symbol.
  std::vector<std::complex<double>> turn(static_cast<std::size_t>(readingsPerSymbol));
  for (int i = 0; i < readingsPerSymbol; ++i) turn[static_cast<std::size_t>(i)] = std::polar(1.0, -kTwoPi * i / readingsPerSymbol);
  std::complex<double> sum;
  std::size_t step = 0;
  int inStep = 0, inSymbol = 0;  // readings so far in this step and this symbol
  for (std::int64_t i = 0; i < readings; ++i) {
    const TMatchedFilter::TFine at = filter.Locate(static_cast<double>(i) * spacing);
    feed.ReadyUntil(at.Sample);
    sum += static_cast<double>(std::norm(filter.Read(samples, at))) * turn[static_cast<std::size_t>(inSymbol)];
    if (++inSymbol == readingsPerSymbol) inSymbol = 0;
    if (++inStep == perStep || i + 1 == readings) {
      phasors[step++] = std::complex<float>(sum);
      sum = 0.0;
      inStep = 0;
    }
  }

  TLineTrackSettings settings;
  settings.MaxFrequency = kMaxRateError * kSymbolsPerStep;
  settings.MaxBlock = kMaxBlockSteps;
  settings.Wander.push_back({kTwoPi * kTwoPi * kPhaseWanderPerSymbol * kSymbolsPerStep,
                             std::pow(kTwoPi * kSymbolsPerStep, 2.0) * kRateWanderPerSymbol * kSymbolsPerStep});
  return TLineTrack(phasors, settings);
}

TTimingTrack::TTimingTrack(TDemodulatorFeed& feed, std::span<const TSample> samples, TMatchedFilter& filter,
                           double samplesPerSymbol, int readingsPerSymbol)
    : SamplesPerSymbol_(samplesPerSymbol),
      Line_(Track(feed, samples, filter, samplesPerSymbol, readingsPerSymbol)) {}

double TTimingTrack::InstantOf(std::int64_t k) const noexcept {
  // tau is a function of time: solve t/T = k + tau(t/T). tau turns at most
  // 0.5 % as fast as time, so each round shrinks the error 200-fold.
  const auto symbol = static_cast<double>(k);
  double tau = 0.0;
  for (int round = 0; round < 3; ++round) tau = -Line_.PhaseAt(StepOf(symbol + tau)) / kTwoPi;
  return (symbol + tau) * SamplesPerSymbol_;
}

double TTimingTrack::NextInstant(std::int64_t k, double& tau) const noexcept {
  const auto symbol = static_cast<double>(k);
  tau = -Line_.PhaseAt(StepOf(symbol + tau)) / kTwoPi;
  return (symbol + tau) * SamplesPerSymbol_;
}

std::int64_t TTimingTrack::FirstSymbol() const noexcept {
  auto k = static_cast<std::int64_t>(std::ceil(Line_.PhaseAt(StepOf(0.0)) / kTwoPi));
  while (InstantOf(k) < 0.0) ++k;
  while (InstantOf(k - 1) >= 0.0) --k;
  return k;
}

double TTimingTrack::RateFactor() const noexcept { return 1.0 / (1.0 - Line_.Frequency() / kSymbolsPerStep); }

bool TTimingTrack::LockedAt(double t) const noexcept {
  const double symbolTime = t / SamplesPerSymbol_;
  return Line_.SeenAt(static_cast<std::int64_t>(std::floor(symbolTime / kSymbolsPerStep)));
}

}  // namespace coherent
