#include "coherent/DemodulatorFeed.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace coherent {

namespace {

// Samples made ready at a time, between progress reports; the turning
// phasor is also set afresh from its exact angle at the start of each
// block, so its rounding never accumulates.
constexpr std::int64_t kBlock = 4096;

}  // namespace

TDemodulatorFeed::TDemodulatorFeed(std::vector<TSample>& samples, double sampleRate, double offsetHz,
                                   const TProgress& progress, double progressFrom, double progressTo)
    : Samples_(samples),
      CyclesPerSample_(offsetHz / sampleRate),
      Progress_(progress),
      From_(progressFrom),
      To_(progressTo),
      Step_(std::polar(1.0, -2.0 * std::numbers::pi * CyclesPerSample_)) {}

void TDemodulatorFeed::Advance(std::int64_t latest) {
  const std::int64_t size = Size();
  while (Ready_ <= latest && Ready_ < size) {
    if (Progress_ && !Progress_(From_ + (To_ - From_) * static_cast<double>(Ready_) / static_cast<double>(size)))
      throw TStopped{};
    const std::int64_t end = std::min(size, Ready_ + kBlock);
    if (CyclesPerSample_ != 0.0) {
      const double angle = -2.0 * std::numbers::pi * std::remainder(CyclesPerSample_ * static_cast<double>(Ready_), 1.0);
      TSample turn(std::polar(1.0, angle));
      for (std::int64_t n = Ready_; n < end; ++n) {
        Samples_[static_cast<std::size_t>(n)] *= turn;
        turn *= Step_;  // in float: a few thousand steps drift by far less than the noise
      }
    }
    Ready_ = end;
  }
  if (Ready_ >= size) Ready_ = std::numeric_limits<std::int64_t>::max();  // past the end the filter reads zeros
}

}  // namespace coherent
