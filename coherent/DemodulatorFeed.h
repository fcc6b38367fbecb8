#pragma once
// The second pass reads the baseband twice (once for the symbol clock, once
// for the symbols); this feeds it into the matched filter each time: turned
// by the residual carrier offset the first pass left, followed by zeros
// past its end so the last symbols leave the filter, with progress reported
// and a stop request honoured along the way.

#include <cstdint>

#include "coherent/CoherentReceiver.h"
#include "coherent/MatchedFilter.h"

namespace coherent {

class TDemodulatorFeed {
 public:
  // offsetHz: the residual carrier, moved to 0 Hz. Progress runs from
  // progressFrom to progressTo as the feed walks through the baseband.
  TDemodulatorFeed(const TBaseband& baseband, double offsetHz, const TProgress& progress, double progressFrom,
                   double progressTo);

  // Pushes samples until the filter's latest sample is `latest`. Throws
  // TStopped when the progress callback asks to stop.
  void FeedUntil(TMatchedFilter& filter, std::int64_t latest);

  std::int64_t Size() const noexcept { return static_cast<std::int64_t>(Baseband_.Samples.size()); }

 private:
  void Report(std::int64_t index);

  const TBaseband& Baseband_;
  double CyclesPerSample_;           // residual carrier, cycles per baseband sample
  const TProgress& Progress_;
  double From_, To_;                 // progress range of this walk
  std::int64_t NextReport_ = 0;      // sample index of the next progress report
  bool Turning_ = false;              // a residual offset to remove at all
  TSample Turn_{1.0f, 0.0f};         // derotation of the next sample
  TSample Step_{1.0f, 0.0f};         // the turn from one sample to the next
};

}  // namespace coherent
