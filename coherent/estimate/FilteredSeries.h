#pragma once
// TFilteredSeries: a stretch of the baseband through a TPulseFilter, each
// output made the first time any search reads it and kept for the next.
// The line searches read the same samples several times (overlapping
// segments, one search per power M, then the fine pass) but on a long
// recording only a bounded part of it: this makes every sample once at
// most, and only those read (memory too is taken block by block), from
// a baseband that is itself made only where read (TBasebandCache).

#include <cstddef>
#include <span>
#include <vector>

#include "coherent/estimate/BasebandCache.h"
#include "coherent/estimate/PulseFilter.h"

namespace coherent {

class TFilteredSeries {
 public:
  // The filtered z[first, first + length); z and filter must outlive this.
  TFilteredSeries(TBasebandCache& z, std::size_t first, std::size_t length, const TPulseFilter& filter);

  std::size_t Size() const noexcept { return Length_; }
  // out[j] = filtered sample at + j of the stretch; at + out.size() <= Size().
  void Read(std::size_t at, std::span<TSample> out);

 private:
  static constexpr std::size_t kBlock = 4096;  // samples made at once

  TBasebandCache& Z_;               // the baseband
  std::size_t First_;               // first baseband sample of the stretch
  const TPulseFilter& Filter_;
  std::size_t Length_;              // outputs in the stretch
  std::vector<std::vector<TSample>> Blocks_;  // kBlock outputs each, empty until first read
  std::vector<TSample> Window_;     // the baseband a block's outputs read
};

}  // namespace coherent
