// The second pass: matched filter, symbol clock, carrier phase, decisions.
//
//   1. walk the baseband once for the symbol clock (TTimingTrack), turning
//      it in place by what the first pass left of the carrier;
//   2. walk it again, reading the matched filter at every symbol's instant,
//      the points taking the place of the samples left behind;
//   3. the carrier phase over all those points (TCarrierPhase), the
//      rotation, then the decision stage: the gain, the decisions, the
//      quality figures (DecideSymbols);
//   4. with the equalizer (always, or where step 3's points show echoes),
//      the matched filter read again twice a symbol from a copy of the
//      turned baseband, equalized (Equalize.h), and step 3 again over the
//      equalized points. In auto mode the equalized run replaces the plain
//      one only where its points are cleaner, so a clean recording keeps
//      its digits.

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>

#include "base/PageAdvice.h"
#include "base/Pi.h"
#include "coherent/CoherentReceiver.h"
#include "coherent/common/ProgressRange.h"
#include "coherent/common/SignalActivity.h"
#include "coherent/demodulate/CarrierPhase.h"
#include "coherent/demodulate/DecisionStage.h"
#include "coherent/demodulate/DemodulatorFeed.h"
#include "coherent/demodulate/Equalize.h"
#include "coherent/demodulate/EyeStretches.h"
#include "coherent/demodulate/MatchedFilter.h"
#include "coherent/demodulate/TimingTrack.h"

namespace coherent {

namespace {

// Progress: the clock's walk, then the symbols' walk, then the rest.
constexpr double kClockDone = 0.45;
constexpr double kSymbolsDone = 0.9;

void Check(const TBaseband& baseband, const TSignalParams& p) {
  if (p.Phases != 2 && p.Phases != 4 && p.Phases != 8) throw std::invalid_argument("phases must be 2, 4 or 8");
  if (!(p.SymbolRate > 0.0 && std::isfinite(p.SymbolRate)))
    throw std::invalid_argument("symbol rate must be a finite value above 0");
  if (!std::isfinite(p.CarrierHz) || !std::isfinite(baseband.CenterHz) || !std::isfinite(baseband.DelayInput))
    throw std::invalid_argument("carrier, centre and delay must be finite");
  if (!(baseband.SampleRate > 0.0 && std::isfinite(baseband.SampleRate)) ||
      !(baseband.InputRate > 0.0 && std::isfinite(baseband.InputRate)))
    throw std::invalid_argument("sample rates must be finite values above 0");
}

// Every symbol's matched-filter point, in place of the samples: point j
// goes to samples[j] once no later reading needs that sample (the readings
// move on by at least 1.5 samples a symbol, so the points soon catch up
// with a short queue). Calls each(t) with each symbol's instant in turn.
// Returns the points in the samples' own storage (of which they fill two
// thirds at most).
template <class TEach>
std::vector<TSample> ReadSymbols(std::vector<TSample>& samples, TMatchedFilter& filter, const TTimingTrack& timing,
                                 std::int64_t first, TDemodulatorFeed& feed, TEach&& each) {
  const std::span<const TSample> series(samples);
  const double lastInstant = static_cast<double>(samples.size() - 1);
  std::vector<TSample> queue;  // points [written, count), from queue[head]
  std::size_t head = 0;
  std::size_t count = 0, written = 0;
  // In batches: first the instants, then the readings one after another,
  // which do not wait on each other (one reading per instant in turn left
  // each reading's sums waiting on the last: the walk a quarter slower).
  constexpr std::size_t kBatch = 64;
  std::array<TMatchedFilter::TFine, kBatch> batch;
  TTimingTrack::TWalk walk(timing, first);
  for (bool more = true; more;) {
    std::size_t n = 0;
    while (n < kBatch) {
      const double t = walk.Next();
      if (t > lastInstant) {
        more = false;
        break;
      }
      batch[n++] = filter.Locate(t);
      each(t);
    }
    if (n == 0) break;
    feed.ReadyUntil(batch[n - 1].Sample);
    for (std::size_t j = 0; j < n; ++j) queue.push_back(filter.Read(series, batch[j]));
    count += n;
    // The last reading's window starts here, and every later one after it.
    const std::int64_t needed = batch[n - 1].Sample - filter.TapsPerBranch() + 1;
    for (; written < count && static_cast<std::int64_t>(written) < needed; ++written) samples[written] = queue[head++];
    if (head == queue.size()) queue.clear(), head = 0;
  }
  if (count > samples.size()) samples.resize(count);  // not at 1.5 samples a symbol or more; for safety
  for (; written < count; ++written) samples[written] = queue[head++];
  samples.resize(count);
  return std::move(samples);
}

// The symbols' points (step 2), trimmed to the span that carries the signal.
struct TSymbolPoints {
  std::vector<TSample> Points;      // matched-filter points, in the baseband's storage
  std::vector<TLamp> ClockLocked;   // one lamp per point
  double FirstInstant = 0.0;        // baseband sample position of the first point
  std::int64_t FirstSymbol = 0;     // the clock's count of the first point
};

// Every symbol's matched-filter point, its clock lamp and (with keepSymbols)
// its input position in symbols; then the leading and trailing stretches
// without the signal go, so they give no digits.
TSymbolPoints ReadActiveSymbols(TBaseband& baseband, TMatchedFilter& filter, const TTimingTrack& timing,
                                double symbolRate, bool keepSymbols, const TProgress& progress,
                                std::vector<TSymbol>& symbols) {
  TDemodulatorFeed feed(baseband.Samples, baseband.SampleRate, 0.0, TProgressRange(progress, kClockDone, kSymbolsDone));
  const double samplesPerSymbol = baseband.SampleRate / symbolRate;
  const double inputPerSample = baseband.InputRate / baseband.SampleRate;
  const double delayInput = baseband.DelayInput;
  TSymbolPoints read;
  read.ClockLocked.reserve(
      static_cast<std::size_t>(static_cast<double>(baseband.Samples.size()) / samplesPerSymbol * 1.01) + 64);
  const std::int64_t first = timing.FirstSymbol();
  read.FirstInstant = timing.InstantOf(first);
  read.FirstSymbol = first;
  // The points take the samples' place as the walk leaves them behind.
  std::vector<TLamp>& clockLocked = read.ClockLocked;
  read.Points = ReadSymbols(baseband.Samples, filter, timing, first, feed, [&](double t) {
    clockLocked.push_back({timing.LockedAt(t)});
    if (keepSymbols) {
      TSymbol s;
      s.SamplePos = std::llround(t * inputPerSample + delayInput);
      symbols.push_back(s);
    }
  });

  // Named copies, not a structured binding: lambdas may not capture those in
  // every compiler we build with (clang 14).
  const auto span = ActiveSpan(read.Points, symbolRate);
  const auto from = span.first, to = span.second;
  if (from > 0 || to < read.Points.size()) {
    const auto keep = [&](auto& v) {
      if (v.empty()) return;
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(to), v.end());
      v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(from));
    };
    keep(read.Points);
    keep(read.ClockLocked);
    keep(symbols);
    read.FirstInstant = timing.InstantOf(first + static_cast<std::int64_t>(from));
    read.FirstSymbol = first + static_cast<std::int64_t>(from);
  }
  // The samples are done with: what the points do not fill goes back.
  ReleaseTail(read.Points);
  return read;
}

}  // namespace

TCoherentResult DemodulateBaseband(TBaseband baseband, const TEstimate& estimate,
                                   const TDemodOptions& options, const TProgress& progress) {
  const TSignalParams& params = estimate.Params;
  Check(baseband, params);
  const int m = params.Phases;
  const double samplesPerSymbol = baseband.SampleRate / params.SymbolRate;
  TMatchedFilter filter(params.Pulse, params.Rolloff, samplesPerSymbol);

  TCoherentResult result;
  result.Estimate = estimate;
  if (baseband.Samples.empty()) return result;
  // A swept carrier: the sweep taken out about its centre, once, before the walks.
  if (params.SweepHzPerS != 0.0) {
    const double rate = baseband.SampleRate, centre = params.SweepCentreS;
    for (std::size_t k = 0; k < baseband.Samples.size(); ++k) {
      const double t = static_cast<double>(k) / rate - centre;
      baseband.Samples[k] *= TSample(std::polar(1.0, -0.5 * kTwoPi * params.SweepHzPerS * t * t));
    }
  }

  // 1. The symbol clock; its walk turns the samples by the residual offset as it goes.
  const double offsetHz = params.CarrierHz - baseband.CenterHz;
  TDemodulatorFeed clockFeed(baseband.Samples, baseband.SampleRate, offsetHz, TProgressRange(progress, 0.0, kClockDone));
  const TTimingTrack timing(clockFeed, std::span<const TSample>(baseband.Samples), filter, samplesPerSymbol,
                            TTimingTrack::ReadingsPerSymbol(params.Pulse, params.Rolloff));

  // The equalizer reads the turned baseband again, which the symbols' walk overwrites.
  std::vector<TSample> turnedCopy;
  if (options.Equalizer != TEqualizer::Off) turnedCopy = baseband.Samples;

  // Stretches for the eye diagram, before the symbols' walk overwrites them.
  std::optional<TEyeStretches> eye;
  if (options.KeepEye)
    eye.emplace(baseband.Samples, filter, timing, timing.FirstSymbol(), samplesPerSymbol / timing.RateFactor());

  // 2. The symbols' points where the signal is.
  TSymbolPoints symbols = ReadActiveSymbols(baseband, filter, timing, params.SymbolRate, options.KeepSymbols,
                                            progress, result.Symbols);
  const double symbolRate = params.SymbolRate * timing.RateFactor();
  result.Estimate.Params.SymbolRate = symbolRate;
  if (symbols.Points.empty()) return result;

  // 3. The carrier phase, and the rotation that puts the phase at the start
  // of the recording (baseband sample 0) within half a step of zero; then
  // the decisions and the figures.
  const double symbolSamples = samplesPerSymbol / timing.RateFactor();
  const double startIndex = -symbols.FirstInstant / symbolSamples;
  const TCarrierPhase carrier(symbols.Points, m, symbolRate);
  const long rotation = std::lround(carrier.PhaseAt(startIndex) * m / kTwoPi);
  const double removed = kTwoPi * static_cast<double>(rotation) / m;
  // The eye reads the points' scale before the decisions turn them in place.
  if (eye) result.Eye = eye->Traces(filter, timing, carrier, removed, symbols.FirstSymbol, symbols.Points, m);
  const bool equalize =
      options.Equalizer == TEqualizer::On ||
      (options.Equalizer == TEqualizer::Auto &&
       SmearingOf(symbols.Points, carrier, removed, m, EqualizerReach(symbolRate)) >= kSmeared);
  const std::size_t count = symbols.Points.size();
  // Kept for the equalized run: the decision stage fills the symbols' fields in place.
  std::vector<TSymbol> plainSymbols;
  if (equalize)
    plainSymbols = result.Symbols;
  else
    std::vector<TSample>().swap(turnedCopy);
  result.Rotation = static_cast<int>((rotation % m + m) % m);
  result.Slips = carrier.Overruled();
  result.Estimate.Params.CarrierHz = params.CarrierHz + carrier.OffsetHz();
  DecideSymbols(symbols.Points, carrier, removed, m, symbols.ClockLocked, options, result);

  // 4. The equalizer, from the turned baseband kept aside; the straight part
  // of the plain carrier phase taken off first, the rest its loop's.
  if (equalize) {
    const double slope = kTwoPi * carrier.OffsetHz() / symbolRate;
    const double phase0 = carrier.PhaseAt(0.0) - removed;
    TEqualized equalized = EqualizeSymbols(
        ReadHalfSymbols(turnedCopy, filter, timing, symbols.FirstSymbol, count, phase0, slope), m, symbolRate);
    std::vector<TSample>().swap(turnedCopy);
    TCoherentResult second;
    second.Estimate = result.Estimate;
    second.Symbols = std::move(plainSymbols);
    const TCarrierPhase residual(equalized.Points, m, symbolRate);
    // The equalized points sit in the plain pass's frame (their phase at the
    // recording's start within half a step of zero) but for whole steps the
    // equalizer's loop may have locked to, and what it left: that residual
    // phase is put near zero at the start in turn.
    const long turns = std::lround(residual.PhaseAt(startIndex) * m / kTwoPi);
    const double removedAgain = kTwoPi * static_cast<double>(turns) / m;
    second.Rotation = static_cast<int>(((rotation + turns) % m + m) % m);
    second.Slips = residual.Overruled();
    second.Estimate.Params.CarrierHz += residual.OffsetHz();
    DecideSymbols(equalized.Points, residual, removedAgain, m, symbols.ClockLocked, options, second);
    second.Paths = std::move(equalized.Paths);
    second.Eye = std::move(result.Eye);
    if (options.Equalizer == TEqualizer::On || second.EvmPercent < result.EvmPercent) result = std::move(second);
  }
  // The whole as one transmission, from its first decided symbol to its last.
  TBurstResult burst;
  burst.Params = result.Estimate.Params;
  burst.EsN0dB = result.Estimate.EsN0dB;
  burst.Rotation = result.Rotation;
  burst.EvmPercent = result.EvmPercent;
  burst.DigitCount = result.Digits.size();
  const double inputPerSample = baseband.InputRate / baseband.SampleRate;
  const auto seconds = [&](double instant) { return (instant * inputPerSample + baseband.DelayInput) / baseband.InputRate; };
  burst.StartS = seconds(symbols.FirstInstant);
  burst.EndS = seconds(timing.InstantOf(symbols.FirstSymbol + static_cast<std::int64_t>(symbols.Points.size()) - 1));
  result.Bursts.push_back(burst);
  TProgressRange(progress, 0.0, 1.0).Finish();
  return result;
}

}  // namespace coherent
