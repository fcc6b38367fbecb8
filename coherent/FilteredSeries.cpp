/*
 * Filters a stretch of the baseband block by block, each when a read first touches it, and keeps
 * the result for later reads.
 */
#include "coherent/FilteredSeries.h"

#include <algorithm>
#include <stdexcept>

namespace coherent {

TFilteredSeries::TFilteredSeries(std::span<const TSample> z, std::size_t first, std::size_t length,
                                 const TPulseFilter& filter)
    : Z_(z), First_(first), Filter_(filter), Length_(length), Blocks_((length + kBlock - 1) / kBlock) {
  if (first + length > z.size()) throw std::invalid_argument("filtered stretch lies outside the baseband");
}

void TFilteredSeries::Read(std::size_t at, std::span<TSample> out) {
  if (at + out.size() > Length_) throw std::out_of_range("read past the filtered stretch");
  std::size_t done = 0;
  while (done < out.size()) {
    const std::size_t b = (at + done) / kBlock;
    std::vector<TSample>& block = Blocks_[b];
    if (block.empty()) {
      // The last block is cut to the stretch: if kBlock were 100, length 250 would give 100, 100
      // and 50. It is never empty here, so empty still means not yet filtered.
      block.resize(std::min(kBlock, Length_ - b * kBlock));
      Filter_.Fill(Z_, First_ + b * kBlock, block);
    }
    const std::size_t offset = at + done - b * kBlock;
    // A read crossing a block's end continues at offset 0 of the next.
    const std::size_t count = std::min(block.size() - offset, out.size() - done);
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin() + static_cast<std::ptrdiff_t>(done));
    done += count;
  }
}

}  // namespace coherent
