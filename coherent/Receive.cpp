// Both passes for callers that start from a recording: estimation brings
// the band to baseband, demodulation reads the symbols from it.

#include "coherent/CoherentReceiver.h"

#include <utility>

namespace coherent {

namespace {

// Share of the progress bar the first pass takes: its walk over every input
// sample costs about as much as the second pass's two walks over the baseband.
constexpr double kEstimateShare = 0.5;

TProgress Part(const TProgress& progress, double from, double to) {
  if (!progress) return {};
  return [&progress, from, to](double f) { return progress(from + (to - from) * f); };
}

}  // namespace

TCoherentResult Receive(const TRecording& recording, const THints& hints, const TDemodOptions& options,
                        const TProgress& progress) {
  TBaseband baseband;
  const TEstimate estimate = EstimateSignal(recording, hints, &baseband, Part(progress, 0.0, kEstimateShare));
  if (!estimate.Found) {
    TCoherentResult result;
    result.Estimate = estimate;
    if (progress && !progress(1.0)) throw TStopped{};
    return result;
  }
  return DemodulateBaseband(std::move(baseband), estimate, options, Part(progress, kEstimateShare, 1.0));
}

}  // namespace coherent
