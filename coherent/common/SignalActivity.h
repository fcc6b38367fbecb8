#pragma once
// Where in the recording the signal is: the baseband's power in blocks of
// 16 symbols against the noise alone. A block is active when its power is
// more than a third of the way from the noise's power to the signal's level
// (the mean of the active blocks, found by a few rounds from the strongest
// block): noise blocks stay below that (their power scatters by about 10 %
// at 16 symbols), and signal blocks stay above it down to Es/N0 near 0 dB.
// A recording with leading or trailing silence, or a short burst, is seen
// as such; the symbol count decides "too short".

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "coherent/CoherentTypes.h"

namespace coherent {

struct TActivity {
  std::size_t First = 0;            // first active baseband sample
  std::size_t End = 0;              // one past the last active one
  double ActiveFraction = 0.0;      // active blocks over all blocks, 0..1
  double ActiveSeconds = 0.0;       // their total duration
};

// noiseVariance: the expected mean |z|^2 of the noise alone.
TActivity FindActivity(std::span<const TSample> z, double rate, double symbolRate, double noiseVariance);

// The same in steps, for a series made piece by piece and never held
// whole: the block length in samples, then each block's mean |z|^2, then
// the rule. Blocks run from sample 0, the last one to the series' end.
std::size_t ActivityBlock(double rate, double symbolRate);
TActivity ActivityOfBlocks(std::span<const double> power, std::size_t block, std::size_t size, double rate,
                           double noiseVariance);

// The symbols that carry the signal, [first, end) of the second pass's
// matched-filter points, so that leading and trailing silence gives no
// digits; all of them when that cannot be told.
//   1. Signal and noise power from the strongest quarter of 16-symbol
//      blocks (signal wherever there is any).
//   2. The activity rule (ActivityOfBlocks) over the points, in blocks long
//      enough that noise alone stays four deviations below its threshold.
//   3. Each edge moved to the symbol where the power steps.
std::pair<std::size_t, std::size_t> ActiveSpan(std::span<const TSample> points, double symbolRate);

// Block powers summed as a series goes by, in pieces of any length. The
// samples may be sparser than the blocks' grid: sample k of the series
// lies at position k * Step on it (a baseband at a lower rate measuring
// the blocks of a denser one).
class TBlockPowers {
 public:
  // size and block: on the blocks' grid (as for ActivityOfBlocks);
  // step: grid positions per sample of the series added.
  TBlockPowers(std::size_t size, std::size_t block, std::size_t step = 1);
  // The next samples of the series, in order; any past the grid's size are
  // not counted.
  void Add(std::span<const TSample> z);
  // The same from the samples' |z|^2.
  void AddPowers(std::span<const float> power);
  // Each block's mean |z|^2 (0 for a block no sample fell in).
  std::vector<double> Means() const;
  std::size_t Block() const noexcept { return Block_; }

 private:
  template <class TPower>
  void Accumulate(std::size_t n, TPower power);  // power(j): |z|^2 of the j-th of n new samples

  std::size_t Size_;                // grid positions
  std::size_t Block_;               // grid positions per block (the last one longer)
  std::size_t Step_;                // grid positions per sample
  std::size_t Seen_ = 0;            // samples added so far
  std::vector<double> Power_;       // per block: sum of |z|^2 so far
  std::vector<std::size_t> Count_;  // per block: samples summed
};

}  // namespace coherent
