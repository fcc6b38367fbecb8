#include "coherent/FilteredSeries.h"

#include <algorithm>
#include <stdexcept>

namespace coherent {

TFilteredSeries::TFilteredSeries(std::span<const TSample> z, std::size_t first, std::size_t length,
                                 const TPulseFilter& filter)
    : Z_(z), First_(first), Filter_(filter), Values_(length), Made_((length + kBlock - 1) / kBlock, false) {
  if (first + length > z.size()) throw std::invalid_argument("filtered stretch lies outside the baseband");
}

void TFilteredSeries::Read(std::size_t at, std::span<TSample> out) {
  if (at + out.size() > Values_.size()) throw std::out_of_range("read past the filtered stretch");
  if (out.empty()) return;
  for (std::size_t b = at / kBlock; b <= (at + out.size() - 1) / kBlock; ++b) {
    if (Made_[b]) continue;
    const std::size_t begin = b * kBlock;
    const std::size_t count = std::min(kBlock, Values_.size() - begin);
    Filter_.Fill(Z_, First_ + begin, std::span<TSample>(Values_.data() + begin, count));
    Made_[b] = true;
  }
  std::copy_n(Values_.begin() + static_cast<std::ptrdiff_t>(at), out.size(), out.begin());
}

}  // namespace coherent
