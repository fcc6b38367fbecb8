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

}  // namespace coherent
