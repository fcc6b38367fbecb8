/*
 * Finds how fast a spectral line drifts by undoing trial sweeps and measuring how sharply the line
 * then stands out. FindSweep first mixes the middle of the series to the centre of the search
 * range and sums it in blocks, so that the many trials run on far fewer samples. It then calls
 * LineGain over a grid of sweeps, doubling the segment length and narrowing the grid until the
 * segments no longer fit. The winner is returned only if it clearly beats no sweep at all.
 */
#include "coherent/estimate/SweepSearch.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "base/Pi.h"
#include "coherent/common/FftPlan.h"

namespace coherent {

namespace {

constexpr double kFirstSegmentSeconds = 0.25;  // the coarse stage's segments at most
constexpr double kSpanMargin = 1.5;            // the decimated rate over the span the line covers
constexpr double kClearGain = 1.2;             // a sweep must lift the line this much over none
constexpr std::size_t kMinSegment = 16;

// The series mixed down and summed in blocks: d[j] at time Time[j].
struct TDecimated {
  std::vector<std::complex<double>> D;
  std::vector<double> Time;  // seconds from the series' middle
  double Rate = 0.0;         // Hz of D
};

// The peak over the mean of the averaged spectrum of d turned by the sweep,
// within +-half bins of the centre.
double LineGain(const TDecimated& x, double sweep, std::size_t segment, double halfWidthHz, TFftPlan& plan) {
  const std::size_t n = x.D.size();
  std::vector<double> sum(segment, 0.0);
  for (std::size_t start = 0; start + segment <= n; start += segment / 2) {
    for (std::size_t i = 0; i < segment; ++i) {
      const double t = x.Time[start + i];
      const double w = 0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / static_cast<double>(segment));
      // The window is the magnitude and the chirp the phase; the chirp is zero at the middle, so
      // the line keeps the frequency it has there.
      plan.ComplexIn()[i] = std::complex<float>(x.D[start + i] * std::polar(w, -0.5 * kTwoPi * sweep * t * t));
    }
    plan.Execute();
    for (std::size_t k = 0; k < segment; ++k) sum[k] += std::norm(plan.Out()[k]);
  }
  double total = 0.0, peak = 0.0;
  const double binHz = x.Rate / static_cast<double>(segment);
  const auto reach = static_cast<std::ptrdiff_t>(std::ceil(halfWidthHz / binHz));
  for (std::size_t k = 0; k < segment; ++k) total += sum[k];
  for (std::ptrdiff_t k = -reach; k <= reach; ++k) {
    // Wraps negative offsets to the upper half of the spectrum: with 128 bins, -3 becomes 125.
    const auto bin = static_cast<std::size_t>((k % static_cast<std::ptrdiff_t>(segment) + static_cast<std::ptrdiff_t>(segment)) %
                                              static_cast<std::ptrdiff_t>(segment));
    peak = std::max(peak, sum[bin]);
  }
  return total > 0.0 ? peak / (total / static_cast<double>(segment)) : 0.0;
}

}  // namespace

double FindSweep(const TComplexSource& series, std::size_t length, double rate, const TSweepSearch& search) {
  const auto read = std::min(length, static_cast<std::size_t>(search.MaxSeconds * rate));
  const double seconds = static_cast<double>(read) / rate;
  const double centreHz = (search.LowHz + search.HighHz) / 2.0;
  const double span = (search.HighHz - search.LowHz) + search.MaxRate * seconds;
  // A 200 Hz range with 50 Hz/s over 4 s spans 400 Hz; times 1.5 that is 600 Hz, so at 48000 Hz
  // the block is 80 samples.
  const auto block = static_cast<std::size_t>(std::max(1.0, std::floor(rate / (kSpanMargin * span))));
  TDecimated x;
  x.Rate = rate / static_cast<double>(block);
  const std::size_t first = (length - read) / 2;
  const double middle = static_cast<double>(length) / 2.0;  // in samples, where tc lies
  std::vector<std::complex<float>> chunk(block * 1024);
  for (std::size_t at = 0; at + block <= read;) {
    const std::size_t blocks = std::min<std::size_t>(1024, (read - at) / block);
    series(first + at, std::span(chunk).first(blocks * block));
    for (std::size_t b = 0; b < blocks; ++b) {
      std::complex<double> sum = 0.0;
      for (std::size_t i = 0; i < block; ++i) {
        // Counted from the start of the series, so the mixer's phase runs on unbroken across
        // blocks and chunks.
        const double k = static_cast<double>(first + at + b * block + i);
        sum += std::complex<double>(chunk[b * block + i]) * std::polar(1.0, -kTwoPi * centreHz * k / rate);
      }
      x.D.push_back(sum);
      // The time of a block is that of its central point, 39.5 samples in for a block of 80.
      x.Time.push_back((static_cast<double>(first + at + b * block) + (static_cast<double>(block) - 1.0) / 2.0 - middle) / rate);
    }
    at += blocks * block;
  }
  const std::size_t n = x.D.size();
  if (n < 2 * kMinSegment) return 0.0;
  const double halfWidth = (search.HighHz - search.LowHz) / 2.0;

  std::size_t segment = PowerOfTwoBelow(std::max<std::size_t>(kMinSegment, static_cast<std::size_t>(kFirstSegmentSeconds * x.Rate)));
  segment = std::min(segment, PowerOfTwoBelow(n));
  double best = 0.0, low = -search.MaxRate, high = search.MaxRate, bestGain = 0.0;
  for (;;) {
    const double ts = static_cast<double>(segment) / x.Rate;
    // Doubling the segment quarters the step: 128 points at 600 Hz last 0.213 s and give about 11
    // Hz/s, 256 points about 2.7.
    const double step = 1.0 / (2.0 * ts * ts);
    TFftPlan plan(segment, TFftPlan::TInput::Complex);
    // Peak over mean depends on the segment length, so gains from different stages must not be
    // compared.
    bestGain = 0.0;
    const double from = std::max(-search.MaxRate, low), to = std::min(search.MaxRate, high);
    for (double r = from; r <= to + 1e-9; r += step) {
      const double gain = LineGain(x, r, segment, halfWidth, plan);
      if (gain > bestGain) bestGain = gain, best = r;
    }
    if (2 * segment > n) {
      // Measured separately because the grid need not contain 0, and at the final length so that
      // both gains are comparable.
      const double still = LineGain(x, 0.0, segment, halfWidth, plan);
      return bestGain > kClearGain * still ? best : 0.0;
    }
    // Two old steps either side are eight new ones, so a finer stage tries about 17 sweeps however
    // wide the first range was.
    low = best - 2.0 * step;
    high = best + 2.0 * step;
    segment *= 2;
  }
}

}  // namespace coherent
