// Both passes for callers that start from a recording: estimation brings
// the band to baseband, demodulation reads the symbols from it.

#include "coherent/CoherentReceiver.h"
#include "coherent/common/ProgressRange.h"

#include <utility>

namespace coherent {

namespace {

// Share of the progress bar the first pass takes: its walk over every input
// sample costs about as much as the second pass's two walks over the baseband.
constexpr double kEstimateShare = 0.5;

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
  return DemodulateBaseband(std::move(baseband), estimate, options, TProgressRange(progress, kEstimateShare, 1.0).Callback());
}

}  // namespace coherent
