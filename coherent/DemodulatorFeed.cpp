#include "coherent/DemodulatorFeed.h"

#include <cmath>
#include <numbers>

namespace coherent {

namespace {

// Samples between progress reports; the derotation phasor is also set
// afresh from its exact angle at each, so its rounding never accumulates.
constexpr std::int64_t kReportEvery = 4096;

}  // namespace

TDemodulatorFeed::TDemodulatorFeed(const TBaseband& baseband, double offsetHz, const TProgress& progress,
                                   double progressFrom, double progressTo)
    : Baseband_(baseband),
      CyclesPerSample_(offsetHz / baseband.SampleRate),
      Progress_(progress),
      From_(progressFrom),
      To_(progressTo),
      Turning_(CyclesPerSample_ != 0.0),
      Step_(std::polar(1.0, -2.0 * std::numbers::pi * CyclesPerSample_)) {}

void TDemodulatorFeed::Report(std::int64_t index) {
  const double angle = -2.0 * std::numbers::pi * std::remainder(CyclesPerSample_ * static_cast<double>(index), 1.0);
  Turn_ = TSample(std::polar(1.0, angle));
  NextReport_ = index + kReportEvery;
  if (Progress_) {
    const double done = Size() > 0 ? std::min(1.0, static_cast<double>(index) / static_cast<double>(Size())) : 1.0;
    if (!Progress_(From_ + (To_ - From_) * done)) throw TStopped{};
  }
}

void TDemodulatorFeed::FeedUntil(TMatchedFilter& filter, std::int64_t latest) {
  const std::int64_t size = Size();
  while (filter.Latest() < latest) {
    const std::int64_t n = filter.Latest() + 1;
    if (n >= size) {
      filter.Push(TSample{});
      continue;
    }
    if (n >= NextReport_) Report(n);
    const TSample x = Baseband_.Samples[static_cast<std::size_t>(n)];
    if (Turning_) {
      filter.Push(x * Turn_);
      Turn_ *= Step_;  // in float: a few thousand steps drift by far less than the noise
    } else {
      filter.Push(x);
    }
  }
}

}  // namespace coherent
