/*
 * Turns accumulated moment sums into signal and noise power.
 */
#include "coherent/common/PointMoments.h"

#include <cmath>

namespace coherent {

std::optional<TPowers> MomentsPowers(const TMoments& sums, double count, bool twoPhasesTurned) {
  const double m2 = sums.M2 / count, m4 = sums.M4 / count;
  TPowers p;
  if (twoPhasesTurned) {
    p.Noise = 2.0 * sums.Quad / count;
    p.Signal = m2 - p.Noise;
  } else {
    const double s2 = 2.0 * m2 * m2 - m4;
    // The negated test also turns away NaN, as from a zero count.
    if (!(s2 > 0.0)) return std::nullopt;
    p.Signal = std::sqrt(s2);
    p.Noise = m2 - p.Signal;
  }
  // Noise-free constant-modulus points give zero noise, hence nullopt.
  if (!(p.Noise > 0.0 && p.Signal > 0.0)) return std::nullopt;
  return p;
}

}  // namespace coherent
