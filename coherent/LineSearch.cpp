#include "coherent/LineSearch.h"

#include <algorithm>
#include <cmath>

#include "coherent/PowerSpectrum.h"

namespace coherent {

namespace {

// Segments averaged at most, spread over the whole sequence: plenty for a
// line that stands out at all, and a bound on the cost of long recordings.
constexpr std::size_t kMaxSegments = 64;

}  // namespace

TLineSearch SearchLine(const std::vector<std::complex<float>>& phasors, double maxFrequency, int maxSegment) {
  TLineSearch out;
  if (phasors.size() < 4) return out;
  const std::size_t size = std::min(PowerOfTwoBelow(phasors.size()), static_cast<std::size_t>(maxSegment));
  const TPowerSpectrum spectrum = ComplexPowerSpectrum(phasors, 1.0, size, kMaxSegments);
  out.Resolution = spectrum.BinHz;

  // Bin k (from -reach to reach) at k cycles per step over the size.
  const auto half = static_cast<std::int64_t>(size / 2);
  const auto reach = std::min<std::int64_t>(half - 1, static_cast<std::int64_t>(std::floor(maxFrequency * size)));
  auto at = [&](std::int64_t k) { return spectrum.Density[static_cast<std::size_t>(k + half)]; };
  std::int64_t best = 0;
  double sum = 0.0;
  for (std::int64_t k = -reach; k <= reach; ++k) {
    sum += at(k);
    if (at(k) > at(best)) best = k;
  }
  const double mean = sum / static_cast<double>(2 * reach + 1);
  if (!(at(best) > 0.0)) return out;
  out.Prominence = at(best) / mean;
  // Gaussian (log-parabolic) interpolation between the peak's neighbours.
  const double l = std::log(std::max(at(best - 1), 1e-300));
  const double c = std::log(at(best));
  const double r = std::log(std::max(at(best + 1), 1e-300));
  const double den = l - 2.0 * c + r;
  const double shift = den < 0.0 ? std::clamp(0.5 * (l - r) / den, -0.5, 0.5) : 0.0;
  out.Frequency = (static_cast<double>(best) + shift) * out.Resolution;
  // A steady line is a bin or two wide; one that drifts, wider.
  std::int64_t lo = best, hi = best;
  while (lo > -reach && at(lo - 1) >= 0.5 * at(best)) --lo;
  while (hi < reach && at(hi + 1) >= 0.5 * at(best)) ++hi;
  out.Width = static_cast<double>(hi - lo + 1) * out.Resolution;
  return out;
}

}  // namespace coherent
