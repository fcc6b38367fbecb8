#include "coherent/LineSearch.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace coherent {

namespace {

// FFTW's planner is not thread safe, and korvane-demod works on several
// files at once.
std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

struct TFftwFree {
  void operator()(fftwf_complex* p) const noexcept { fftwf_free(p); }
};

}  // namespace

TLineSearch SearchLine(const std::vector<std::complex<float>>& phasors, double maxFrequency, int maxSegment) {
  TLineSearch out;
  const auto n = static_cast<std::int64_t>(phasors.size());
  if (n == 0) return out;
  std::int64_t segment = 1;
  while (segment < n && segment < maxSegment) segment *= 2;
  const std::int64_t size = 2 * segment;
  out.Resolution = 1.0 / static_cast<double>(size);

  std::unique_ptr<fftwf_complex[], TFftwFree> buffer(fftwf_alloc_complex(static_cast<std::size_t>(size)));
  fftwf_plan plan;
  {
    std::lock_guard<std::mutex> guard(PlannerLock());
    plan = fftwf_plan_dft_1d(static_cast<int>(size), buffer.get(), buffer.get(), FFTW_FORWARD, FFTW_ESTIMATE);
  }
  std::vector<double> power(static_cast<std::size_t>(size), 0.0);
  for (std::int64_t start = 0; start < n; start += segment) {
    const std::int64_t count = std::min(segment, n - start);
    for (std::int64_t i = 0; i < size; ++i) {
      const std::complex<float> v = i < count ? phasors[static_cast<std::size_t>(start + i)] : 0.0f;
      buffer[i][0] = v.real();
      buffer[i][1] = v.imag();
    }
    fftwf_execute(plan);
    for (std::int64_t i = 0; i < size; ++i)
      power[static_cast<std::size_t>(i)] += static_cast<double>(buffer[i][0]) * buffer[i][0] +
                                            static_cast<double>(buffer[i][1]) * buffer[i][1];
  }
  {
    std::lock_guard<std::mutex> guard(PlannerLock());
    fftwf_destroy_plan(plan);
  }

  // Bins -reach..reach around 0, bin k at k / size cycles per step.
  const auto reach = std::min<std::int64_t>(size / 2 - 1, static_cast<std::int64_t>(std::floor(maxFrequency * size)));
  auto at = [&](std::int64_t k) { return power[static_cast<std::size_t>((k % size + size) % size)]; };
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
