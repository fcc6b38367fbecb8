#include "coherent/demodulate/DemodulatorFeed.h"

#include <algorithm>
#include <limits>

namespace coherent {

namespace {

// Samples made ready at a time, between progress reports; the turns start
// afresh from their exact phase at each block, so their rounding never
// accumulates.
constexpr std::int64_t kBlock = 4096;

}  // namespace

TDemodulatorFeed::TDemodulatorFeed(std::vector<TSample>& samples, double sampleRate, double offsetHz,
                                   const TProgressRange& progress)
    : Samples_(samples), Turning_(offsetHz / sampleRate != 0.0), Turns_(offsetHz / sampleRate), Progress_(progress) {}

void TDemodulatorFeed::Advance(std::int64_t latest) {
  const std::int64_t size = Size();
  while (Ready_ <= latest && Ready_ < size) {
    Progress_.Report(static_cast<double>(Ready_), static_cast<double>(size));
    const std::int64_t end = std::min(size, Ready_ + kBlock);
    if (Turning_) {
      TSample* x = Samples_.data() + Ready_;
      Turns_.Walk(Ready_, static_cast<std::size_t>(end - Ready_), [x](std::size_t j, float tr, float ti) {
        const float xr = x[j].real(), xi = x[j].imag();
        x[j] = {xr * tr - xi * ti, xr * ti + xi * tr};
      });
    }
    Ready_ = end;
  }
  if (Ready_ >= size) Ready_ = std::numeric_limits<std::int64_t>::max();  // past the end the filter reads zeros
}

}  // namespace coherent
