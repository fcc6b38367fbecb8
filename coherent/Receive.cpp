// Both passes for callers that start from a recording: estimation brings
// the band to baseband, demodulation reads the symbols from it. A
// recording of separate transmissions (a satellite's bursts with receiver
// noise between) is cut into them, and each is estimated and demodulated
// on its own: its carrier, sweep, clock phase and level are its own, and
// the noise between gives no measurement to anything.

#include "coherent/CoherentReceiver.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "coherent/common/ProgressRange.h"
#include "coherent/estimate/BurstFinder.h"

namespace coherent {

namespace {

// Share of the progress bar the first pass takes: its walk over every input
// sample costs about as much as the second pass's two walks over the baseband.
constexpr double kEstimateShare = 0.5;
// One burst that covers this much of the recording: the recording whole
// (leading and trailing noise the demodulator trims itself), as a steady
// signal was taken before bursts were looked for. A shorter one is cut out:
// a burst in a quarter of its recording left the clock track 0.05 % off.
constexpr double kWholeShare = 0.5;
// A stretch found only with another burst's values, at an Es/N0 below this,
// is noise the finder took for a burst (a real recording's 0.8 s of it gave
// -12 dB), not a transmission.
constexpr double kMinSeededEsN0dB = 0.0;
// A burst is cut with this much on either side: its share of its length,
// and at least this many seconds (the finder's spectra are 5 ms long at
// 48 kHz; the demodulator trims the rest to the symbol).
constexpr double kMarginShare = 0.05;
constexpr double kMinMarginSeconds = 0.02;

TCoherentResult ReceiveWhole(const TRecording& recording, const THints& hints, const TDemodOptions& options,
                             const TProgress& progress) {
  TBaseband baseband;
  const TEstimate estimate = EstimateSignal(recording, hints, &baseband, TProgressRange(progress, 0.0, kEstimateShare).Callback());
  if (!estimate.Found) {
    TCoherentResult result;
    result.Estimate = estimate;
    TProgressRange(progress, 0.0, 1.0).Finish();
    return result;
  }
  return DemodulateBaseband(std::move(baseband), estimate, options, TProgressRange(progress, kEstimateShare, 1.0).Callback());
}

// The recording's samples [first, end) as a recording of their own.
TRecording Cut(const TRecording& r, std::size_t first, std::size_t end) {
  TRecording cut;
  cut.SampleRate = r.SampleRate;
  cut.Complex = r.Complex;
  if (r.Complex) cut.Iq.assign(r.Iq.begin() + static_cast<std::ptrdiff_t>(first), r.Iq.begin() + static_cast<std::ptrdiff_t>(end));
  else cut.Real.assign(r.Real.begin() + static_cast<std::ptrdiff_t>(first), r.Real.begin() + static_cast<std::ptrdiff_t>(end));
  return cut;
}

}  // namespace

TCoherentResult Receive(const TRecording& recording, const THints& hints, const TDemodOptions& options,
                        const TProgress& progress) {
  const std::vector<TBurstSpan> spans = FindBursts(recording);
  const std::size_t n = recording.Size();
  const bool whole = spans.empty() ||
                     (spans.size() == 1 && static_cast<double>(spans[0].End - spans[0].First) >= kWholeShare * static_cast<double>(n));
  if (whole) return ReceiveWhole(recording, hints, options, progress);

  // Each burst on its own; one that shows nothing with the caller's hints
  // is tried again seeded with what another one found (a seed: nominal
  // values the search still refines, never a value it must take).
  struct TPiece {
    std::size_t First = 0;          // input sample the cut starts at
    TCoherentResult Result;
  };
  std::vector<TPiece> pieces(spans.size());
  const double fs = recording.SampleRate;
  auto run = [&](std::size_t i, const THints& h) {
    const TBurstSpan& s = spans[i];
    const auto margin = static_cast<std::size_t>(
        std::max(kMinMarginSeconds * fs, kMarginShare * static_cast<double>(s.End - s.First)));
    const std::size_t first = s.First > margin ? s.First - margin : 0, end = std::min(n, s.End + margin);
    const double from = static_cast<double>(i) / static_cast<double>(spans.size());
    const double to = static_cast<double>(i + 1) / static_cast<double>(spans.size());
    pieces[i].First = first;
    pieces[i].Result = ReceiveWhole(Cut(recording, first, end), h, options, TProgressRange(progress, from, to).Callback());
  };
  for (std::size_t i = 0; i < spans.size(); ++i) run(i, hints);
  const auto seed = std::find_if(pieces.begin(), pieces.end(), [](const TPiece& p) { return p.Result.Estimate.Found; });
  if (seed != pieces.end()) {
    THints seeded = hints;
    const TSignalParams& p = seed->Result.Estimate.Params;
    if (!seeded.SymbolRate) seeded.SymbolRate = p.SymbolRate;
    if (!seeded.Phases) seeded.Phases = p.Phases;
    if (!seeded.Pulse) seeded.Pulse = p.Pulse;
    if (!seeded.Rolloff && p.Pulse == TPulse::RootRaisedCosine) seeded.Rolloff = p.Rolloff;
    for (std::size_t i = 0; i < spans.size(); ++i)
      if (!pieces[i].Result.Estimate.Found) {
        run(i, seeded);
        if (pieces[i].Result.Estimate.Found && pieces[i].Result.Estimate.EsN0dB < kMinSeededEsN0dB) pieces[i].Result = {};
      }
  }
  // One transmission left, over half the recording: the recording whole,
  // as above.
  const auto found = std::count_if(pieces.begin(), pieces.end(), [](const TPiece& p) { return p.Result.Estimate.Found; });
  if (found == 1) {
    const std::size_t only = static_cast<std::size_t>(
        std::find_if(pieces.begin(), pieces.end(), [](const TPiece& p) { return p.Result.Estimate.Found; }) - pieces.begin());
    if (static_cast<double>(spans[only].End - spans[only].First) >= kWholeShare * static_cast<double>(n))
      return ReceiveWhole(recording, hints, options, progress);
  }

  // Joined in time order.
  TCoherentResult result;
  double errorPower = 0.0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    TCoherentResult& r = pieces[i].Result;
    if (!r.Estimate.Found || r.Digits.empty()) continue;
    const double shift = static_cast<double>(pieces[i].First) / fs;
    TBurstResult b = r.Bursts.front();
    b.Params.SweepCentreS += shift;
    b.FirstDigit = result.Digits.size();
    b.StartS += shift;
    b.EndS += shift;
    if (result.Bursts.empty()) {
      result.Estimate = r.Estimate;
      result.Estimate.Params = b.Params;
      result.Rotation = r.Rotation;
      result.Eye = std::move(r.Eye);  // the first transmission's, when asked for
    }
    const int burst = static_cast<int>(result.Bursts.size());
    result.Bursts.push_back(b);
    result.Digits += r.Digits;
    errorPower += r.EvmPercent * r.EvmPercent * static_cast<double>(r.Digits.size());
    result.Slips += r.Slips;
    result.CarrierLocked += r.CarrierLocked;
    result.ClockLocked += r.ClockLocked;
    if (options.KeepSymbols)
      for (TSymbol s : r.Symbols) {
        s.SamplePos += static_cast<std::int64_t>(pieces[i].First);
        s.Burst = burst;
        result.Symbols.push_back(s);
      }
  }
  if (result.Bursts.empty()) {
    // Nothing in any burst: what the recording whole says (and why).
    result = ReceiveWhole(recording, hints, options, {});
    return result;
  }
  result.EvmPercent = std::sqrt(errorPower / static_cast<double>(result.Digits.size()));
  TProgressRange(progress, 0.0, 1.0).Finish();
  return result;
}

std::string DigitsLine(const TCoherentResult& result) {
  if (result.Bursts.size() < 2) return result.Digits;
  std::string line;
  for (const TBurstResult& b : result.Bursts) {
    if (!line.empty()) line += ' ';
    line.append(result.Digits, b.FirstDigit, b.DigitCount);
  }
  return line;
}

}  // namespace coherent
