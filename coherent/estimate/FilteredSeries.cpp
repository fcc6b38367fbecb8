#include "coherent/estimate/FilteredSeries.h"

#include <algorithm>
#include <stdexcept>

namespace coherent {

TFilteredSeries::TFilteredSeries(TBasebandCache& z, std::size_t first, std::size_t length, const TPulseFilter& filter)
    : Z_(z), First_(first), Filter_(filter), Length_(length), Blocks_((length + kBlock - 1) / kBlock) {
  if (first + length > z.Size()) throw std::invalid_argument("filtered stretch lies outside the baseband");
}

void TFilteredSeries::Read(std::size_t at, std::span<TSample> out) {
  if (at + out.size() > Length_) throw std::out_of_range("read past the filtered stretch");
  const std::size_t half = Filter_.Taps().size() / 2;
  const std::size_t reach = Filter_.Span();  // baseband samples one output reads, from `half` before it
  std::size_t done = 0;
  while (done < out.size()) {
    const std::size_t b = (at + done) / kBlock;
    std::vector<TSample>& block = Blocks_[b];
    if (block.empty()) {
      // The baseband under the block's outputs, zero outside it as the
      // filter would read it from the whole series.
      block.resize(std::min(kBlock, Length_ - b * kBlock));
      Window_.resize(block.size() + reach);
      Z_.Read(static_cast<std::ptrdiff_t>(First_ + b * kBlock) - static_cast<std::ptrdiff_t>(half), Window_);
      Filter_.Fill(Window_, half, block);
    }
    const std::size_t offset = at + done - b * kBlock;
    const std::size_t count = std::min(block.size() - offset, out.size() - done);
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin() + static_cast<std::ptrdiff_t>(done));
    done += count;
  }
}

}  // namespace coherent
