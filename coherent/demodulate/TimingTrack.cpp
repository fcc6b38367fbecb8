#include "coherent/demodulate/TimingTrack.h"

#include "coherent/common/LaneDot.h"
#include "coherent/common/PhaseTurns.h"
#include "base/Pi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace coherent {

namespace {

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
  // A grid of at least readingsPerSymbol instants per symbol, whole
  // samples apart (Down) or a whole fraction of one (Up).
  TMatchedFilter::TGrid grid;
  if (samplesPerSymbol >= readingsPerSymbol)
    grid.Down = static_cast<int>(std::floor(samplesPerSymbol / readingsPerSymbol));
  else
    grid.Up = static_cast<int>(std::ceil(readingsPerSymbol / samplesPerSymbol));
  const double spacing = static_cast<double>(grid.Down) / grid.Up;  // baseband samples between readings
  const double symbolsPerReading = spacing / samplesPerSymbol;
  const auto readings =
      static_cast<std::int64_t>(std::floor(static_cast<double>(samples.size() - 1) / spacing)) + 1;
  std::vector<std::complex<float>> phasors;
  phasors.reserve(static_cast<std::size_t>(static_cast<double>(readings) * symbolsPerReading / kSymbolsPerStep) + 2);

  // Per step: sum p w, sum p and sum w over its readings, p = |y|^2 and
  // w = exp(-j 2 pi t / T). The grid is not tied to the symbols, so a step
  // holds no whole number of turns of w: its mean power is taken out,
  //   sum (p - mean p) w = sum p w - (sum p / count) sum w,
  // or it would leak onto the line.
  double powerTurnedRe = 0.0, powerTurnedIm = 0.0, turnSumRe = 0.0, turnSumIm = 0.0;
  double power = 0.0;
  std::int64_t count = 0;
  auto flush = [&] {
    const double mean = power / static_cast<double>(count);
    phasors.emplace_back(powerTurnedRe - mean * turnSumRe, powerTurnedIm - mean * turnSumIm);
    powerTurnedRe = powerTurnedIm = turnSumRe = turnSumIm = power = 0.0;
    count = 0;
  };
  std::int64_t boundary = 0;  // first reading of the next step
  auto nextBoundary = [&] {
    const double symbols = static_cast<double>(phasors.size() + 1) * kSymbolsPerStep;
    boundary = static_cast<std::int64_t>(std::ceil(symbols / symbolsPerReading));
  };
  nextBoundary();
  // The readings' turns, in float as the readings' powers: a step's sums
  // have a dozen terms or so.
  const TPhaseTurns turns(symbolsPerReading);
  constexpr std::int64_t kBlock = 4096;  // a multiple of TPhaseTurns::kGroup
  const auto size = static_cast<std::size_t>(std::min(readings, kBlock));
  std::vector<TSample> y(size);
  std::vector<float> p(size), wRe(size), wIm(size);
  for (std::int64_t m0 = 0; m0 < readings; m0 += kBlock) {
    const auto n = static_cast<std::size_t>(std::min(kBlock, readings - m0));
    feed.ReadyUntil(filter.Locate(static_cast<double>(m0 + static_cast<std::int64_t>(n)) * spacing).Sample);
    filter.ReadGrid(samples, grid, m0, std::span(y).first(n));
    for (std::size_t j = 0; j < n; ++j) p[j] = std::norm(y[j]);
    // Afresh from the exact phase at each block, so no rounding accumulates.
    float* re = wRe.data();
    float* im = wIm.data();
    turns.Walk(m0, n, [re, im](std::size_t j, float tr, float ti) {
      re[j] = tr;
      im[j] = ti;
    });
    // The sums step by step, four readings at a time.
    for (std::size_t from = 0; from < n;) {
      const std::size_t to = std::min<std::size_t>(n, static_cast<std::size_t>(boundary - m0));
      TQuad pwr = {}, pwi = {}, pp = {}, ww = {}, wi = {};
      std::size_t j = from;
      for (; j + 4 <= to; j += 4) {
        TQuad a, c, d;
        std::memcpy(&a, &p[j], sizeof a);
        std::memcpy(&c, &wRe[j], sizeof c);
        std::memcpy(&d, &wIm[j], sizeof d);
        pwr += a * c;
        pwi += a * d;
        pp += a;
        ww += c;
        wi += d;
      }
      const auto total = [](TQuad q) { return static_cast<double>((q[0] + q[1]) + (q[2] + q[3])); };
      powerTurnedRe += total(pwr), powerTurnedIm += total(pwi), power += total(pp);
      turnSumRe += total(ww), turnSumIm += total(wi);
      for (; j < to; ++j) {
        powerTurnedRe += p[j] * wRe[j], powerTurnedIm += p[j] * wIm[j], power += p[j];
        turnSumRe += wRe[j], turnSumIm += wIm[j];
      }
      count += static_cast<std::int64_t>(to - from);
      from = to;
      if (m0 + static_cast<std::int64_t>(to) == boundary) {
        flush();
        nextBoundary();
      }
    }
  }
  if (count > 0) flush();

  TLineTrackSettings settings;
  settings.MaxFrequency = kMaxRateError * kSymbolsPerStep;
  settings.MaxBlock = kMaxBlockSteps;
  settings.Wander.push_back({kTwoPi * kTwoPi * kPhaseWanderPerSymbol * kSymbolsPerStep,
                             std::pow(kTwoPi * kSymbolsPerStep, 2.0) * kRateWanderPerSymbol * kSymbolsPerStep});
  const auto source = [&](std::size_t first, std::span<std::complex<float>> out) {
    std::copy_n(phasors.begin() + static_cast<std::ptrdiff_t>(first), out.size(), out.begin());
  };
  return TLineTrack(source, static_cast<std::int64_t>(phasors.size()), settings);
}

TTimingTrack::TTimingTrack(TDemodulatorFeed& feed, std::span<const TSample> samples, TMatchedFilter& filter,
                           double samplesPerSymbol, int readingsPerSymbol)
    : SamplesPerSymbol_(samplesPerSymbol),
      StepsPerSample_(1.0 / (samplesPerSymbol * kSymbolsPerStep)),
      Line_(Track(feed, samples, filter, samplesPerSymbol, readingsPerSymbol)) {}

double TTimingTrack::InstantOf(std::int64_t k) const noexcept {
  // tau is a function of time: solve t/T = k + tau(t/T). tau turns at most
  // 0.5 % as fast as time, so each round shrinks the error 200-fold.
  const auto symbol = static_cast<double>(k);
  double tau = 0.0;
  for (int round = 0; round < 3; ++round) tau = -Line_.PhaseAt(StepOf(symbol + tau)) / kTwoPi;
  return (symbol + tau) * SamplesPerSymbol_;
}

void TTimingTrack::TWalk::Enter(double symbolTime) noexcept {
  const double step = StepOf(symbolTime);
  const TLineTrack::TSegment segment = Track_.Line_.SegmentAt(step);
  // Step s stands at symbol time 4 s + 2.
  From_ = segment.From * kSymbolsPerStep + kSymbolsPerStep / 2.0;
  Until_ = segment.Until * kSymbolsPerStep + kSymbolsPerStep / 2.0;
  Ref_ = symbolTime;
  Phase_ = Track_.Line_.PhaseAt(step);
  Slope_ = segment.Slope / kSymbolsPerStep;
  Scale_ = 1.0 / (kTwoPi + Slope_);
}

double TTimingTrack::TWalk::Next() noexcept {
  const auto k = static_cast<double>(K_++);
  // tau = -(Phase_ + Slope_ (k + tau - Ref_)) / 2 pi, solved for tau.
  double time = k - (Phase_ + Slope_ * (k - Ref_)) * Scale_;
  // Onto the next piece when the solution lies past this one (twice at
  // most: where two pieces each put it in the other, either will do).
  for (int round = 0; round < 2 && !(time >= From_ && time < Until_); ++round) {
    Enter(time);
    time = k - (Phase_ + Slope_ * (k - Ref_)) * Scale_;
  }
  return time * Track_.SamplesPerSymbol_;
}

std::int64_t TTimingTrack::FirstSymbol() const noexcept {
  auto k = static_cast<std::int64_t>(std::ceil(Line_.PhaseAt(StepOf(0.0)) / kTwoPi));
  while (InstantOf(k) < 0.0) ++k;
  while (InstantOf(k - 1) >= 0.0) --k;
  return k;
}

double TTimingTrack::RateFactor() const noexcept { return 1.0 / (1.0 - Line_.Frequency() / kSymbolsPerStep); }

}  // namespace coherent
