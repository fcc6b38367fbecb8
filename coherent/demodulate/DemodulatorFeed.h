#pragma once
// The second pass walks the baseband twice (once for the symbol clock, once
// for the symbols), reading the matched filter straight from it. A feed
// goes ahead of a walk: it turns the samples in place by the residual
// carrier offset the first pass left (on the first walk; the second passes
// an offset of 0), reports progress and honours a stop request.

#include <cstdint>
#include <vector>

#include "coherent/CoherentTypes.h"
#include "coherent/common/PhaseTurns.h"
#include "coherent/common/ProgressRange.h"

namespace coherent {

class TDemodulatorFeed {
 public:
  // offsetHz: the residual carrier, moved to 0 Hz; sampleRate: of the
  // samples. Progress runs through the range as the feed walks through them.
  TDemodulatorFeed(std::vector<TSample>& samples, double sampleRate, double offsetHz, const TProgressRange& progress);

  // Makes every sample up to index `latest` ready to read (past the end:
  // all of them). Throws TStopped when the progress callback asks to stop.
  void ReadyUntil(std::int64_t latest) {
    if (latest >= Ready_) Advance(latest);
  }

  std::int64_t Size() const noexcept { return static_cast<std::int64_t>(Samples_.size()); }

 private:
  void Advance(std::int64_t latest);

  std::vector<TSample>& Samples_;
  bool Turning_;                     // a residual carrier to remove
  TPhaseTurns Turns_;                // its turns
  TProgressRange Progress_;          // this walk's share of the run
  std::int64_t Ready_ = 0;           // samples before this index are ready
};

}  // namespace coherent
