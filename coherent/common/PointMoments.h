#pragma once
// Signal and noise power of matched-filter points from their moments,
// without decisions: the activity rule's levels and the second pass's
// Es/N0.

#include <complex>
#include <optional>

#include "coherent/CoherentTypes.h"

namespace coherent {

// Moments of the points, for Es/N0 without decisions.
struct TMoments {
  double M2 = 0.0;      // sum of |p|^2
  double M4 = 0.0;      // sum of |p|^4
  double Quad = 0.0;    // sum of Im(p)^2: noise alone for two phases on the real axis
  void Add(TSample p) {
    const double p2 = std::norm(p);
    M2 += p2, M4 += p2 * p2;
    Quad += static_cast<double>(p.imag()) * p.imag();
  }
};

// Signal and noise power of the points, or nullopt. Points of constant
// modulus in complex Gaussian noise give them from the second and fourth
// moments (the M2M4 estimator): S = sqrt(2 M2^2 - M4), N = M2 - S. Two
// phases lie on the real axis once the carrier is removed, so there the
// quadrature part holds half the noise and nothing else: N = 2 E[Im^2],
// S = M2 - N, which scatters far less at low Es/N0 (twoPhasesTurned).
struct TPowers {
  double Signal = 0.0, Noise = 0.0;
};
std::optional<TPowers> MomentsPowers(const TMoments& sums, double count, bool twoPhasesTurned);

}  // namespace coherent
