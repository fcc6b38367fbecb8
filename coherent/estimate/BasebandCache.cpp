/*
 * Serves reads at arbitrary positions by splitting them at block borders, converting a block on
 * its first touch and copying from the stored result afterwards. Reads change the shared blocks
 * and workspace, so concurrent calls need outside locking.
 */
#include "coherent/estimate/BasebandCache.h"

#include <algorithm>
#include <stdexcept>

namespace coherent {

// Blocks_ is sized from Size_, so Size_ must stay declared before it. Rounding up gives 10000
// samples three blocks, the last holding 1808.
TBasebandCache::TBasebandCache(const TRecording& recording, const TBasebandConverter& converter)
    : Recording_(recording),
      Converter_(converter),
      Workspace_(converter.MakeWorkspace()),
      Size_(converter.OutputCount(recording.Size())),
      Rate_(converter.Plan().OutputRate(recording.SampleRate)),
      Blocks_((Size_ + kBlock - 1) / kBlock) {}

void TBasebandCache::Read(std::ptrdiff_t at, std::span<TSample> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const std::ptrdiff_t i = at + static_cast<std::ptrdiff_t>(done);
    if (i < 0 || static_cast<std::size_t>(i) >= Size_) {  // outside: zeros up to the series or the end of out
      // With at = -3 and ten samples wanted, three zeros are written, then the loop goes on at
      // sample 0.
      const std::size_t count =
          i < 0 ? std::min(out.size() - done, static_cast<std::size_t>(-i)) : out.size() - done;
      std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(done), count, TSample{});
      done += count;
      continue;
    }
    const std::size_t b = static_cast<std::size_t>(i) / kBlock;
    std::vector<TSample>& block = Blocks_[b];
    // Emptiness marks a block as not yet converted.
    if (block.empty()) {
      block.resize(std::min(kBlock, Size_ - b * kBlock));
      Converter_.ConvertRange(Recording_, b * kBlock, block, Workspace_);
    }
    const std::size_t offset = static_cast<std::size_t>(i) - b * kBlock;
    const std::size_t count = std::min(block.size() - offset, out.size() - done);
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(offset), count,
                out.begin() + static_cast<std::ptrdiff_t>(done));
    done += count;
  }
}

TComplexSource TBasebandCache::SourceFrom(std::size_t first) {
  // The source captures this, so the cache must outlive it and stay in place.
  return [this, first](std::size_t at, std::span<TSample> out) { Read(static_cast<std::ptrdiff_t>(first + at), out); };
}

}  // namespace coherent
