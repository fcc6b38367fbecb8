// Both passes for callers that start from a recording: estimation brings
// the band to baseband, demodulation reads the symbols from it.

#include "coherent/CoherentReceiver.h"
#include "coherent/common/ProgressRange.h"

#include <cstdio>
#include <string>
#include <utility>

namespace coherent {

namespace {

// Share of the progress bar the first pass takes: its walk over every input
// sample costs about as much as the second pass's two walks over the baseband.
constexpr double kEstimateShare = 0.5;

// PSK carries its data in the phase: random data changes it at most
// symbols, and even a long run of one digit ends. A carrier whose decided
// phase changes at fewer than one symbol in kMinChangeEvery (a pure tone,
// a square wave, a periodic hum) carries no PSK, however clear its lines.
constexpr double kMinChangeEvery = 200.0;

bool Unmodulated(const TCoherentResult& r) {
  const auto symbols = static_cast<double>(r.Digits.size());
  return symbols > 0.0 && static_cast<double>(r.PhaseChanges) * kMinChangeEvery < symbols;
}

std::string UnmodulatedSeen(const TCoherentResult& r) {
  char text[160];
  std::snprintf(text, sizeof text, "an unmodulated carrier at %.1f Hz: its phase changes at %lld of %zu symbols",
                r.Estimate.Params.CarrierHz, static_cast<long long>(r.PhaseChanges), r.Digits.size());
  return text;
}

}  // namespace

TCoherentResult Receive(const TRecording& recording, const THints& hints, const TDemodOptions& options,
                        const TProgress& progress) {
  TBaseband baseband;
  const TEstimate estimate = EstimateSignal(recording, hints, &baseband, TProgressRange(progress, 0.0, kEstimateShare).Callback());
  if (!estimate.Found) {
    TCoherentResult result;
    result.Estimate = estimate;
    TProgressRange(progress, 0.0, 1.0).Finish();
    return result;
  }
  TCoherentResult result =
      DemodulateBaseband(std::move(baseband), estimate, options, TProgressRange(progress, kEstimateShare, 1.0).Callback());
  if (Unmodulated(result)) {
    TCoherentResult none;
    none.Estimate = result.Estimate;
    none.Estimate.Found = false;
    none.Estimate.Seen = UnmodulatedSeen(result);
    return none;
  }
  return result;
}

}  // namespace coherent
