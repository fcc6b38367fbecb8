#include "coherent/estimate/BurstFinder.h"

#include <algorithm>
#include <cmath>
#include "base/Pi.h"

#include "coherent/common/FftPlan.h"

namespace coherent {

namespace {

constexpr std::size_t kFft = 256;             // points per short spectrum
constexpr std::size_t kHop = kFft / 2;
constexpr std::size_t kMaxRows = 65536;       // short spectra kept at most
constexpr std::size_t kSparseRows = 4096;     // spectra spread over a long recording for a first look
constexpr std::size_t kFloorRows = 8192;      // rows a bin's floor is taken from at most
constexpr std::size_t kMinRows = 24;          // fewer: too short to tell noise from signal
// A frequency's floor is a low percentile of its powers over time: the
// lower, the more of the recording bursts may fill (a steady signal with a
// quarter second of noise either side of four seconds left a tenth of the
// rows to noise, and a floor at the 10th percentile was read from the
// signal); but at least kFloorRowsBelow rows lie under it, or a handful of
// rows' noise would set it.
constexpr double kFloorPercentile = 0.03;     // the lowest percentile taken...
constexpr double kFloorPercentileZ = -1.8808;  // ...and its standard normal quantile
constexpr double kMaxFloorPercentile = 0.1;   // on a short recording, at most this one
constexpr double kFloorRowsBelow = 20.0;
constexpr double kBandRise = 0.1;             // a signal frequency's mean stands 10 % over its floor...
constexpr double kBandRiseDeviations = 5.0;   // ...and this many deviations of such a mean
constexpr double kBandShare = 0.05;           // of the strongest bin's excess power
constexpr std::size_t kBridgeBins = 2;        // gaps in the band this wide are bridged
constexpr double kSmoothSymbols = 16.0;       // the detection statistic is smoothed over this many symbols
constexpr double kWidthPerRate = 1.3;         // a PSK band is about this many symbol rates wide
constexpr double kEnterDeviations = 6.0;      // a burst's core stands this far over the noise
constexpr double kStayDeviations = 2.5;       // and its edges this far
constexpr double kMinRise = 0.4;              // and the core at least this over the floor
constexpr double kOverlap = 1.5;              // the deviation's growth by the correlation of bins and of rows
constexpr double kJoinSymbols = 40.0;         // dips shorter than this do not split a burst,
constexpr double kJoinSeconds = 0.1;          // nor shorter than this (a fast signal's dips in noise last longer
                                              // than its 40 symbols; transmissions lie farther apart)
constexpr double kMinSymbols = 50.0;          // shorter runs are noise
// A burst stands clear of the noise between: its median statistic lies at
// least half the entering threshold above the gaps' 90th percentile. A
// steady signal whose floor was read from the signal itself (too little
// noise-only time) scatters into "bursts" that do not: their medians came
// within 0.1 of the gaps' 90th percentile or below it, where bursts from
// 6 dB Es/N0 lay 1.8 and more above.
constexpr double kGapPercentile = 0.9;
constexpr double kClearOfGaps = 0.5;

// The p-quantile of a mean of g exponential variables of mean 1, for the
// floor's scale: exact for one, and for more (Wilson-Hilferty, from the
// standard normal quantile z of p) close enough where z is not far out.
double MeanExpQuantile(double g, double p, double z) {
  if (g == 1.0) return -std::log1p(-p);
  const double v = 1.0 / (9.0 * g);
  return std::pow(1.0 - v + z * std::sqrt(v), 3.0);
}

double Percentile(std::vector<double>&& v, double p) {
  if (v.empty()) return 0.0;
  const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// The finder over `rows` rows of `group` spectra each, spectrum j of the
// recording starting at sample j * step; with bandOnly, whether any
// frequency stands above its floor at all (one span, or none).
std::vector<TBurstSpan> Scan(const TRecording& r, std::size_t step, std::size_t group, std::size_t rows, bool bandOnly) {
  const std::size_t n = r.Size();
  const std::size_t hop = step * group;  // input samples per row

  // 1. The rows of short spectra, bins in rising frequency.
  TFftPlan plan(kFft, r.Complex ? TFftPlan::TInput::Complex : TFftPlan::TInput::Real);
  const std::size_t bins = plan.OutSize();
  std::vector<float> window(kFft);
  for (std::size_t i = 0; i < kFft; ++i)
    window[i] = static_cast<float>(0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / kFft));
  std::vector<float> power(rows * bins, 0.0f);  // power[row * bins + bin]
  for (std::size_t row = 0; row < rows; ++row) {
    float* out = &power[row * bins];
    for (std::size_t g = 0; g < group; ++g) {
      const std::size_t at = (row * group + g) * step;
      if (r.Complex)
        for (std::size_t i = 0; i < kFft; ++i) plan.ComplexIn()[i] = r.Iq[at + i] * window[i];
      else
        for (std::size_t i = 0; i < kFft; ++i) plan.RealIn()[i] = r.Real[at + i] * window[i];
      plan.Execute();
      for (std::size_t k = 0; k < bins; ++k) out[k] += std::norm(plan.Out()[k]);
    }
  }

  // 2. Each bin's floor: its low percentile over time, scaled to the mean.
  // (From at most kFloorRows rows spread evenly: a percentile needs no more.)
  // The rows are read in their order (a bin's column at a time missed the
  // cache at every row).
  const std::size_t stride = (rows + kFloorRows - 1) / kFloorRows;
  const std::size_t sampled = (rows + stride - 1) / stride;
  // Rows that average several spectra are many (the recording is long), so
  // their percentile is always the lowest, whose z is known.
  const double percentile =
      group > 1 ? kFloorPercentile
                : std::clamp(kFloorRowsBelow / static_cast<double>(sampled), kFloorPercentile, kMaxFloorPercentile);
  const double floorScale = MeanExpQuantile(static_cast<double>(group), percentile, kFloorPercentileZ);
  std::vector<std::vector<double>> columns(bins, std::vector<double>(sampled));
  for (std::size_t j = 0; j < sampled; ++j)
    for (std::size_t k = 0; k < bins; ++k) columns[k][j] = power[j * stride * bins + k];
  std::vector<double> floor(bins);
  for (std::size_t k = 0; k < bins; ++k) floor[k] = Percentile(std::move(columns[k]), percentile) / floorScale;

  // 3. The signal's bins, and the statistic per row.
  const double rise = kBandRise + kBandRiseDeviations / std::sqrt(static_cast<double>(rows * group));
  std::vector<double> mean(bins, 0.0), excess(bins, 0.0);  // mean power; its excess over the floor
  for (std::size_t row = 0; row < rows; ++row)
    for (std::size_t k = 0; k < bins; ++k) mean[k] += power[row * bins + k];
  // A real recording's bins at 0 Hz and half the rate are real, their
  // powers of one degree of freedom, not two: their floors say nothing.
  const std::size_t firstBin = r.Complex ? 0 : 1, endBin = r.Complex ? bins : bins - 1;
  for (std::size_t k = firstBin; k < endBin; ++k) {
    mean[k] /= static_cast<double>(rows);
    if (floor[k] > 0.0 && mean[k] > (1.0 + rise) * floor[k]) excess[k] = mean[k] - floor[k];
  }
  // Only bins with a share of the strongest one's excess power: beyond a
  // receiver's filter the floor is so low that the window's leakage alone
  // stands over it.
  const double strongest = *std::max_element(excess.begin(), excess.end());
  // The run of such bins around the strongest (gaps of a bin or two
  // bridged): one signal's band, not stray bins elsewhere.
  if (!(strongest > 0.0)) return {};
  const auto peak = static_cast<std::size_t>(std::max_element(excess.begin(), excess.end()) - excess.begin());
  auto in = [&](std::size_t k) { return excess[k] > kBandShare * strongest; };
  std::size_t low = peak, high = peak;
  for (std::size_t k = peak; k-- > 0 && peak - k <= (peak - low) + kBridgeBins + 1;)
    if (in(k)) low = k;
  for (std::size_t k = peak + 1; k < bins && k - high <= kBridgeBins + 1; ++k)
    if (in(k)) high = k;
  std::vector<std::size_t> band;
  for (std::size_t k = low; k <= high; ++k)
    if (in(k)) band.push_back(k);
  if (bandOnly) return {TBurstSpan{0, n}};
  const double binHz = r.SampleRate / kFft;
  const double symbolRate = std::max(binHz, static_cast<double>(band.back() - band.front() + 1) * binHz / kWidthPerRate);
  const double rowSeconds = static_cast<double>(hop) / r.SampleRate;
  const double symbolsPerRow = rowSeconds * symbolRate;
  const auto smooth = static_cast<std::size_t>(std::clamp(std::round(kSmoothSymbols / symbolsPerRow), 1.0, 32.0));
  std::vector<double> raw(rows), d(rows);
  for (std::size_t row = 0; row < rows; ++row) {
    double sum = 0.0;
    for (const std::size_t k : band) sum += power[row * bins + k] / floor[k];
    raw[row] = sum / static_cast<double>(band.size()) - 1.0;
  }
  for (std::size_t row = 0; row < rows; ++row) {  // centred moving mean
    const std::size_t lo = row >= smooth / 2 ? row - smooth / 2 : 0, hi = std::min(rows, lo + smooth);
    double sum = 0.0;
    for (std::size_t i = lo; i < hi; ++i) sum += raw[i];
    d[row] = sum / static_cast<double>(hi - lo);
  }

  // 4. The thresholds, from the statistic's scatter for noise alone: a
  // mean of the band's bins over their floors (each about exponential, the
  // window's neighbours half correlated) over the smoothed rows (half
  // overlapping). The floor is the noise's mean, so noise sits at 0.
  const double deviation = kOverlap / std::sqrt(static_cast<double>(band.size()) * static_cast<double>(smooth * group));
  const double enter = std::max(kEnterDeviations * deviation, kMinRise);
  const double stay = kStayDeviations * deviation;
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // rows [first, end)
  for (std::size_t row = 0; row < rows;) {
    if (!(d[row] > enter)) {
      ++row;
      continue;
    }
    std::size_t first = row, end = row + 1;
    while (first > 0 && d[first - 1] > stay) --first;
    while (end < rows && d[end] > stay) ++end;
    if (!runs.empty() && first <= runs.back().second) runs.back().second = std::max(runs.back().second, end);
    else runs.emplace_back(first, end);
    row = end;
  }
  const double join = std::max(kJoinSymbols / symbolsPerRow, kJoinSeconds / rowSeconds), shortest = kMinSymbols / symbolsPerRow;
  std::vector<TBurstSpan> spans;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i > 0 && !spans.empty() && static_cast<double>(runs[i].first - runs[i - 1].second) < join) {
      spans.back().End = std::min(n, runs[i].second * hop + kFft);
      continue;
    }
    spans.push_back({runs[i].first * hop, std::min(n, runs[i].second * hop + kFft)});
  }
  std::erase_if(spans, [&](const TBurstSpan& s) {
    return static_cast<double>(s.End - s.First) / static_cast<double>(hop) < shortest;
  });

  // 5. Only bursts clear of the gaps between; without noise-only rows
  // enough to tell, none (the recording is taken whole).
  std::vector<char> inBurst(rows, 0);
  for (const TBurstSpan& s : spans)
    std::fill(inBurst.begin() + static_cast<std::ptrdiff_t>(s.First / hop),
              inBurst.begin() + static_cast<std::ptrdiff_t>(std::min(rows, s.End / hop)), 1);
  std::vector<double> gaps;
  for (std::size_t row = 0; row < rows; ++row)
    if (!inBurst[row]) gaps.push_back(d[row]);
  if (gaps.size() < kMinRows) return {};
  const double clear = Percentile(std::move(gaps), kGapPercentile) + kClearOfGaps * enter;
  std::erase_if(spans, [&](const TBurstSpan& s) {
    const std::size_t first = s.First / hop, end = std::max(first + 1, std::min(rows, s.End / hop));
    return !(Percentile(std::vector<double>(d.begin() + static_cast<std::ptrdiff_t>(first),
                                            d.begin() + static_cast<std::ptrdiff_t>(end)), 0.5) >= clear);
  });
  return spans;
}

}  // namespace

std::vector<TBurstSpan> FindBursts(const TRecording& r) {
  const std::size_t n = r.Size();
  if (n < kFft) return {};
  // Half-overlapping spectra; on a recording long enough to average them
  // in rows, side by side (the overlap then adds little but their cost).
  std::size_t step = kHop;
  std::size_t frames = (n - kFft) / step + 1;
  if (frames > kMaxRows) {
    step = kFft;
    frames = (n - kFft) / step + 1;
  }
  const std::size_t group = (frames + kMaxRows - 1) / kMaxRows;  // spectra averaged per row
  const std::size_t rows = frames / group;
  if (rows < kMinRows) return {};
  // A long recording is first looked at in spectra spread over it: where
  // nothing stands above its floor there (one signal that fills it, or
  // noise alone), the whole of it has nothing to cut either, and costs no
  // more than these (30 minutes at 8000 Hz: the whole search took a fifth
  // of the first pass's time).
  if (frames > kSparseRows && Scan(r, (n - kFft) / (kSparseRows - 1), 1, kSparseRows, true).empty()) return {};
  return Scan(r, step, group, rows, false);
}

}  // namespace coherent
