#include "coherent/common/SpectralLine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "coherent/common/FftPlan.h"
#include "base/Pi.h"

namespace coherent {

namespace {

constexpr std::size_t kFloorHalfWidth = 32;  // bins each side for the local floor
constexpr std::size_t kLineHalfWidth = 3;    // bins each side left out of the floor (Hann lobe)
constexpr std::ptrdiff_t kCombReach = 2;     // comb teeth each side weighed for its centre
constexpr std::size_t kBlocksPerBin = 8;     // fine decimation: the summed series' rate in coarse bins
constexpr std::size_t kChunk = 1 << 14;      // series samples read at once in the fine pass
constexpr std::size_t kMaxFineSamples = 1 << 18;  // the fine pass reads at most this many

double Median(std::vector<double> v) {
  const std::size_t k = v.size() / 2;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// |sum_b u[b] e^{-j 2 pi f b / rate}|^2
double Magnitude2(const std::vector<std::complex<double>>& u, double f, double rate) {
  const std::complex<double> step = std::polar(1.0, -kTwoPi * f / rate);
  std::complex<double> p(1.0, 0.0), sum(0.0, 0.0);
  for (std::size_t b = 0; b < u.size(); ++b) {
    sum += u[b] * p;
    p *= step;
    if (b % 1024 == 1023) p /= std::abs(p);
  }
  return std::norm(sum);
}

// The median of the bins within kFloorHalfWidth of bin k, the line's own
// lobe left out: the floor a line stands over.
double LocalFloor(const TPowerSpectrum& s, std::size_t k) {
  const std::size_t n = s.Density.size();
  std::vector<double> around;
  const std::size_t a = k > kFloorHalfWidth ? k - kFloorHalfWidth : 0;
  const std::size_t b = std::min(n - 1, k + kFloorHalfWidth);
  for (std::size_t i = a; i <= b; ++i)
    if (i + kLineHalfWidth < k || i > k + kLineHalfWidth) around.push_back(s.Density[i]);
  return around.empty() ? 0.0 : Median(std::move(around));
}

// The coarse peak within bins [first, last] and the floor under it.
struct TPeak {
  std::size_t Bin = 0;
  double Floor = 0.0;
  double OverFloor = 0.0;           // with overNeighbourhood: the peak's height over its floor
};

// The highest bin, or the bin that stands highest over its own
// neighbourhood (a line on a sloping continuum, as the envelope's).
TPeak CoarsePeak(const TPowerSpectrum& s, std::size_t first, std::size_t last, bool overNeighbourhood) {
  TPeak peak{first, 0.0, 0.0};
  for (std::size_t k = first; k <= last; ++k) {
    if (k > first && k < last && !(s.Density[k] >= s.Density[k - 1] && s.Density[k] >= s.Density[k + 1])) continue;
    if (overNeighbourhood) {
      const double f = LocalFloor(s, k);
      const double over = f > 0.0 ? s.Density[k] / f : 0.0;
      if (over > peak.OverFloor) {
        peak.OverFloor = over;
        peak.Bin = k;
        peak.Floor = f;
      }
    } else if (s.Density[k] > s.Density[peak.Bin]) {
      peak.Bin = k;
    }
  }
  return peak;
}

// The carrier's line is the centre of a symmetric comb; noise can lift a
// side line above it. The comb's centre of mass, relative to the highest
// bin, says how many teeth away the centre is: the peak moves there (its
// floor with it) when that lies within [first, last].
void MoveToCombCentre(const TPowerSpectrum& s, double spacingHz, std::size_t first, std::size_t last, TPeak& peak) {
  const std::size_t n = s.Density.size();
  const double spacing = spacingHz / s.BinHz;
  auto wrap = [n](std::ptrdiff_t k) { return static_cast<std::size_t>((k % static_cast<std::ptrdiff_t>(n) + static_cast<std::ptrdiff_t>(n)) % static_cast<std::ptrdiff_t>(n)); };
  auto tooth = [&](std::ptrdiff_t k) {  // the highest bin within one of where tooth k should be
    const std::ptrdiff_t centre = static_cast<std::ptrdiff_t>(peak.Bin) + std::lround(static_cast<double>(k) * spacing);
    double best = 0.0;
    for (std::ptrdiff_t d = -1; d <= 1; ++d) best = std::max(best, s.Density[wrap(centre + d)]);
    return std::max(0.0, best - peak.Floor);
  };
  double mass = 0.0, moment = 0.0;
  for (std::ptrdiff_t k = -kCombReach; k <= kCombReach; ++k) {
    mass += tooth(k);
    moment += static_cast<double>(k) * tooth(k);
  }
  const long shift = mass > 0.0 ? std::lround(moment / mass) : 0;
  if (shift == 0) return;
  const std::ptrdiff_t centre = static_cast<std::ptrdiff_t>(peak.Bin) + std::lround(static_cast<double>(shift) * spacing);
  std::size_t best = wrap(centre);
  for (std::ptrdiff_t d = -1; d <= 1; ++d)
    if (s.Density[wrap(centre + d)] > s.Density[best]) best = wrap(centre + d);
  if (best >= first && best <= last) {
    peak.Bin = best;
    peak.Floor = LocalFloor(s, peak.Bin);
  }
}

// The peak's score in standard normal units. An average of K half-overlapped
// segments is close to chi-square with 2K/1.06 degrees of freedom over its
// own degrees; Wilson-Hilferty maps its cube root to a standard normal.
double LineScore(std::size_t segments, double floor, double overFloor) {
  const double nu = 2.0 * static_cast<double>(segments) / kOverlapCorrelation;
  const double v = 2.0 / (9.0 * nu);
  return floor > 0.0 ? (std::cbrt(overFloor) - (1.0 - v)) / std::sqrt(v) : 0.0;
}

// The peak's frequency between bins: a parabola through the logarithms of
// the peak's bin and its two neighbours.
double InterpolatedHz(const TPowerSpectrum& s, std::size_t peak) {
  const std::size_t n = s.Density.size();
  double offset = 0.0;
  if (peak > 0 && peak + 1 < n && s.Density[peak - 1] > 0.0 && s.Density[peak + 1] > 0.0) {
    const double l = std::log(s.Density[peak - 1]), c = std::log(s.Density[peak]), r = std::log(s.Density[peak + 1]);
    const double denominator = l - 2.0 * c + r;
    if (denominator < 0.0) offset = std::clamp(0.5 * (l - r) / denominator, -0.5, 0.5);
  }
  return s.FrequencyOf(static_cast<double>(peak) + offset);
}

// The fine pass: blocks of `block` samples of the middle of the series,
// each summed after turning it down by the coarse frequency; u[b] is
// block b's sum.
std::vector<std::complex<double>> TurnedBlockSums(const TComplexSource& series, std::size_t skip, std::size_t blocks,
                                                  std::size_t block, double cyclesPerSample,
                                                  const TProgressRange& progress) {
  std::vector<std::complex<double>> u(blocks);
  std::vector<std::complex<float>> chunk(kChunk / block * block);
  for (std::size_t start = 0; start < blocks * block; start += chunk.size()) {
    progress.Report(static_cast<double>(start), static_cast<double>(blocks * block));
    const std::size_t count = std::min(chunk.size(), blocks * block - start);
    series(skip + start, std::span<std::complex<float>>(chunk.data(), count));
    for (std::size_t j = 0; j < count; j += block) {
      // Exact phase at the block's start, a rotation within it.
      const double c0 = cyclesPerSample * static_cast<double>(skip + start + j);
      std::complex<double> p = std::polar(1.0, -kTwoPi * (c0 - std::floor(c0)));
      const std::complex<double> step = std::polar(1.0, -kTwoPi * cyclesPerSample);
      std::complex<double> sum(0.0, 0.0);
      for (std::size_t i = 0; i < block; ++i) {
        sum += std::complex<double>(chunk[j + i]) * p;
        p *= step;
      }
      u[(start + j) / block] = sum;
    }
  }
  return u;
}

// The frequency of the block sums' strongest line within +-reachHz of 0,
// Hz: the highest bin of their zero-padded transform, then a golden-section
// search between its neighbours.
double FineOffsetHz(const std::vector<std::complex<double>>& u, double fineRate, double reachHz) {
  const std::size_t blocks = u.size();
  const std::size_t padded = PowerOfTwoAbove(4 * blocks);
  TFftPlan fft(padded, TFftPlan::TInput::Complex);
  std::complex<float>* in = fft.ComplexIn();
  std::fill(in, in + padded, std::complex<float>(0.0f, 0.0f));
  for (std::size_t i = 0; i < blocks; ++i) in[i] = std::complex<float>(u[i]);
  fft.Execute();
  const double fineBin = fineRate / static_cast<double>(padded);
  const auto reach = static_cast<std::ptrdiff_t>(std::ceil(reachHz / fineBin));
  std::ptrdiff_t best = 0;
  double bestPower = -1.0;
  for (std::ptrdiff_t k = -reach; k <= reach; ++k) {
    const std::size_t index = static_cast<std::size_t>((k + static_cast<std::ptrdiff_t>(padded)) % static_cast<std::ptrdiff_t>(padded));
    const double power = std::norm(fft.Out()[index]);
    if (power > bestPower) {
      bestPower = power;
      best = k;
    }
  }
  double lo = (static_cast<double>(best) - 1.0) * fineBin, hi = (static_cast<double>(best) + 1.0) * fineBin;
  const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
  double x1 = hi - golden * (hi - lo), x2 = lo + golden * (hi - lo);
  double f1 = Magnitude2(u, x1, fineRate), f2 = Magnitude2(u, x2, fineRate);
  for (int i = 0; i < 40 && hi - lo > fineBin * 1e-4; ++i) {
    if (f1 > f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - golden * (hi - lo);
      f1 = Magnitude2(u, x1, fineRate);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + golden * (hi - lo);
      f2 = Magnitude2(u, x2, fineRate);
    }
  }
  return (lo + hi) / 2.0;
}

}  // namespace

double LineConfidence(double score) noexcept {
  if (!(score > kLineMinScore)) return 0.0;
  return 1.0 - std::exp(-(score - kLineMinScore) / 5.0);
}

TSpectralLine FindSpectralLine(const TComplexSource& series, std::size_t length, double rate,
                               const TSpectralLineSearch& search, const TProgressRange& progress) {
  if (!(search.HighHz > search.LowHz)) throw std::invalid_argument("line search needs a non-empty interval");
  const TPowerSpectrum s = ComplexPowerSpectrum(series, length, rate, search.FftSize, search.MaxSegments);
  const std::size_t n = s.Density.size();
  const std::size_t first = s.BinOf(std::max(search.LowHz, s.FirstHz));
  const std::size_t last = s.BinOf(std::min(search.HighHz, s.FrequencyOf(static_cast<double>(n - 1))));

  // The coarse peak, the comb's centre, the score.
  TPeak peak = CoarsePeak(s, first, last, search.OverNeighbourhood);
  TSpectralLine line;
  line.OverFloor = peak.OverFloor;
  if (!search.OverNeighbourhood) {
    peak.Floor = LocalFloor(s, peak.Bin);
    if (search.CombSpacingHz > 0.0) MoveToCombCentre(s, search.CombSpacingHz, first, last, peak);
    line.OverFloor = peak.Floor > 0.0 ? s.Density[peak.Bin] / peak.Floor : 0.0;
  }
  line.Score = LineScore(s.Segments, peak.Floor, line.OverFloor);
  line.CoarseHz = InterpolatedHz(s, peak.Bin);
  line.FrequencyHz = line.CoarseHz;

  // The fine pass over the whole series, for a line worth it.
  const std::size_t block = std::max<std::size_t>(1, search.FftSize / kBlocksPerBin);
  const std::size_t span = std::min(length, kMaxFineSamples);
  const std::size_t skip = (length - span) / 2;  // the middle of a longer series
  const std::size_t blocks = span / block;
  if (!line.Found() || blocks < 16) {
    progress.Finish();
    return line;
  }
  const double fineRate = rate / static_cast<double>(block);
  const std::vector<std::complex<double>> u =
      TurnedBlockSums(series, skip, blocks, block, line.CoarseHz / rate, progress);
  // Coarse error is well within one coarse bin = fineRate / kBlocksPerBin.
  const double reachHz = fineRate / static_cast<double>(kBlocksPerBin);
  line.FrequencyHz = line.CoarseHz + FineOffsetHz(u, fineRate, reachHz);
  progress.Finish();
  return line;
}

}  // namespace coherent
