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

TLineTrack TTimingTrack::Track(TDemodulatorFeed& feed, TMatchedFilter& filter, double samplesPerSymbol) {
  filter.Reset();
  const double samplesPerStep = kSymbolsPerStep * samplesPerSymbol;
  const auto steps = static_cast<std::size_t>(std::ceil(static_cast<double>(feed.Size()) / samplesPerStep));
  std::vector<std::complex<float>> phasors(steps);
  // Branch 0 after sample j is the output at t = j - Delay; walk t over 0..Size-1.
  const auto first = static_cast<std::int64_t>(std::ceil(filter.Delay()));
  const auto last = static_cast<std::int64_t>(std::floor(static_cast<double>(feed.Size() - 1) + filter.Delay()));
  const std::complex<double> advance = std::polar(1.0, -kTwoPi / samplesPerSymbol);
  std::complex<double> sum;
  std::complex<double> turn;
  std::size_t step = 0;
  bool open = false;
  for (std::int64_t j = first; j <= last; ++j) {
    feed.FeedUntil(filter, j);
    const double t = static_cast<double>(j) - filter.Delay();
    const auto at = static_cast<std::size_t>(t / samplesPerStep);
    if (!open || at != step) {
      if (open) phasors[step] = std::complex<float>(sum);
      step = std::min(at, steps - 1);
      sum = 0.0;
      // Exact at each step's start; a steady turn within it.
      turn = std::polar(1.0, -kTwoPi * std::remainder(t / samplesPerSymbol, 1.0));
      open = true;
    }
    sum += static_cast<double>(std::norm(filter.Branch(0))) * turn;
    turn *= advance;
  }
  if (open) phasors[step] = std::complex<float>(sum);

  TLineTrackSettings settings;
  settings.MaxFrequency = kMaxRateError * kSymbolsPerStep;
  settings.MaxBlock = kMaxBlockSteps;
  settings.Wander.push_back({kTwoPi * kTwoPi * kPhaseWanderPerSymbol * kSymbolsPerStep,
                             std::pow(kTwoPi * kSymbolsPerStep, 2.0) * kRateWanderPerSymbol * kSymbolsPerStep});
  return TLineTrack(phasors, settings);
}

TTimingTrack::TTimingTrack(TDemodulatorFeed& feed, TMatchedFilter& filter, double samplesPerSymbol)
    : SamplesPerSymbol_(samplesPerSymbol), Line_(Track(feed, filter, samplesPerSymbol)) {}

double TTimingTrack::InstantOf(std::int64_t k) const noexcept {
  // tau is a function of time: solve t/T = k + tau(t/T). tau turns at most
  // 0.5 % as fast as time, so each round shrinks the error 200-fold.
  const auto symbol = static_cast<double>(k);
  double tau = 0.0;
  for (int round = 0; round < 3; ++round) tau = -Line_.PhaseAt(StepOf(symbol + tau)) / kTwoPi;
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
