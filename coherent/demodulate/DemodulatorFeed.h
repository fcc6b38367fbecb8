#pragma once
// The second pass walks the baseband twice (once for the symbol clock, once
// for the symbols), reading the matched filter straight from it. A feed
// goes ahead of a walk: it turns the samples in place by the residual
// carrier offset the first pass left (on the first walk; the second passes
// an offset of 0), reports progress and honours a stop request.

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

#include "coherent/CoherentTypes.h"

namespace coherent {

class TDemodulatorFeed {
 public:
  // offsetHz: the residual carrier, moved to 0 Hz; sampleRate: of the
  // samples. Progress runs from progressFrom to progressTo as the feed
  // walks through them.
  TDemodulatorFeed(std::vector<TSample>& samples, double sampleRate, double offsetHz, const TProgress& progress,
                   double progressFrom, double progressTo);

  // Makes every sample up to index `latest` ready to read (past the end:
  // all of them). Throws TStopped when the progress callback asks to stop.
  void ReadyUntil(std::int64_t latest) {
    if (latest >= Ready_) Advance(latest);
  }

  std::int64_t Size() const noexcept { return static_cast<std::int64_t>(Samples_.size()); }

 private:
  void Advance(std::int64_t latest);

  std::vector<TSample>& Samples_;
  double CyclesPerSample_;           // residual carrier, cycles per sample
  TProgress Progress_;  // a copy: callers may pass a temporary
  double From_, To_;                 // progress range of this walk
  std::int64_t Ready_ = 0;           // samples before this index are ready
  static constexpr std::size_t kFine = 64;
  std::array<float, kFine> FineRe_{}, FineIm_{};  // the turn over l samples, l < kFine
  std::complex<double> Coarse_;      // the turn over kFine samples
};

}  // namespace coherent
