/*
 * Flags a found result when either its confidence or its EVM misses the limit.
 */
#include "coherent/ResultDoubt.h"

#include <numbers>
#include <cmath>

namespace coherent {

// About 70.7 for 4 phases and 38.3 for 8.
double DoubtfulEvmPercent(int phases) { return 100.0 * std::sin(std::numbers::pi / phases); }

bool LowConfidence(const TCoherentResult& result) {
  const TEstimate& e = result.Estimate;
  // Without a found signal this is false, and Phases is not read.
  return e.Found && (e.Confidence < kLowConfidence || result.EvmPercent >= DoubtfulEvmPercent(e.Params.Phases));
}

}  // namespace coherent
