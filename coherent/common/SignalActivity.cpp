#include "coherent/common/SignalActivity.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "coherent/common/PointMoments.h"

namespace coherent {

namespace {

constexpr double kSymbolsPerBlock = 16.0;
constexpr double kThresholdShare = 1.0 / 3.0;  // of the way from the noise to the signal's level
constexpr int kLevelPasses = 4;

// The symbols' span (ActiveSpan): short blocks of points summed once, and
// the activity rule's blocks made of them, up to this long.
constexpr std::size_t kShortBlock = 16;
constexpr std::size_t kMaxRuleBlock = 256;
// Noise alone stays this many deviations below the rule's threshold (a
// third of the way from the noise to the signal): a block of B symbols
// scatters by N / sqrt(B), so B >= (kDeviations / kThresholdShare N / S)^2.
constexpr double kRuleDeviations = 4.0;
static_assert(kRuleDeviations / kThresholdShare == 12.0);

// Each short block's sums of |z|^2 (in float within the block) and of
// |z|^4 (in double), four points at a time in lanes, so that the sums run
// in vector registers; then the lanes.
struct TShortSums {
  std::vector<double> Power, Fourth;  // per short block
};
TShortSums ShortBlockSums(std::span<const TSample> points, std::size_t blocks) {
  TShortSums sums{std::vector<double>(blocks), std::vector<double>(blocks)};
  const float* parts = reinterpret_cast<const float*>(points.data());
  for (std::size_t b = 0; b < blocks; ++b) {
    std::array<float, 4> lane{};
    std::array<double, 4> lane4{};
    const float* x = parts + 2 * kShortBlock * b;
    for (std::size_t k = 0; k < kShortBlock; k += lane.size())
      for (std::size_t l = 0; l < lane.size(); ++l) {
        const float re = x[2 * (k + l)], im = x[2 * (k + l) + 1];
        const float p2 = re * re + im * im;
        lane[l] += p2;
        lane4[l] += static_cast<double>(p2) * p2;
      }
    sums.Power[b] = (lane[0] + lane[1]) + (lane[2] + lane[3]);
    sums.Fourth[b] = (lane4[0] + lane4[1]) + (lane4[2] + lane4[3]);
  }
  return sums;
}

// Signal and noise power from the strongest quarter of the short blocks
// (signal wherever there is any): the blocks above the quarter's weakest
// power (and as many as it takes at that power), their moments from the
// block sums (reading their points again, scattered through the recording,
// missed the cache at every block).
std::optional<TPowers> StrongestQuarterPowers(const TShortSums& sums) {
  const std::vector<double>& power = sums.Power;
  const std::size_t blocks = power.size();
  const std::size_t strongest = blocks / 4;
  std::vector<double> order(power);
  std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(strongest - 1), order.end(),
                   std::greater<>());
  const double weakest = order[strongest - 1];
  std::size_t ties = strongest - static_cast<std::size_t>(std::count_if(power.begin(), power.end(),
                                                                          [&](double p) { return p > weakest; }));
  TMoments moments;
  for (std::size_t b = 0; b < blocks; ++b) {
    if (!(power[b] > weakest || (power[b] == weakest && ties > 0 && ties--))) continue;
    moments.M2 += power[b];
    moments.M4 += sums.Fourth[b];
  }
  return MomentsPowers(moments, static_cast<double>(strongest * kShortBlock), false);
}

// The mean power of blocks of `block` points, from the short blocks' sums
// (the last block runs to the end), not from another walk through the points.
std::vector<double> RuleBlockMeans(std::span<const TSample> points, const std::vector<double>& power,
                                   std::size_t block) {
  const std::size_t n = points.size();
  const std::size_t blocks = power.size();
  const std::size_t per = block / kShortBlock;
  std::vector<double> means(std::max<std::size_t>(1, n / block), 0.0);
  for (std::size_t b = 0; b < means.size(); ++b) {
    const bool last = b + 1 == means.size();
    const std::size_t end = last ? blocks : (b + 1) * per;
    double sum = 0.0;
    for (std::size_t j = b * per; j < end; ++j) sum += power[j];
    if (last)
      for (std::size_t i = blocks * kShortBlock; i < n; ++i) sum += std::norm(points[i]);
    const std::size_t count = last ? n - b * block : block;
    means[b] = sum / static_cast<double>(count);
  }
  return means;
}

// Each edge of [first, end) moved to the symbol where the power steps: the
// split of the two blocks around it that best parts "noise" from "signal"
// (the largest sum of |z|^2 - m on the signal's side), m halfway between
// the mean power outside the span and inside it (the strongest blocks alone
// overstate the signal at low Es/N0); noise: the noise power to take when
// too little lies outside.
std::pair<std::size_t, std::size_t> EdgesAtSteps(std::span<const TSample> points, const std::vector<double>& power,
                                                 std::size_t first, std::size_t end, std::size_t block,
                                                 double noise) {
  const std::size_t n = points.size();
  // Mean power over [from, to): whole blocks from their sums.
  auto meanPower = [&](std::size_t from, std::size_t to) {
    double sum = 0.0;
    std::size_t i = from;
    for (; i < to && i % kShortBlock != 0; ++i) sum += std::norm(points[i]);
    for (; i + kShortBlock <= to; i += kShortBlock) sum += power[i / kShortBlock];
    for (; i < to; ++i) sum += std::norm(points[i]);
    return sum / static_cast<double>(std::max<std::size_t>(1, to - from));
  };
  const std::size_t outside = n - (end - first);
  const double outsideMean = outside >= kShortBlock ? (meanPower(0, first) * static_cast<double>(first) +
                                                       meanPower(end, n) * static_cast<double>(n - end)) /
                                                          static_cast<double>(outside)
                                                    : noise;
  const double middle = (outsideMean + meanPower(first, end)) / 2.0;
  auto excess = [&](std::size_t i) { return static_cast<double>(std::norm(points[i])) - middle; };
  const std::size_t foundFirst = first, foundEnd = end;
  if (foundFirst > 0) {  // the signal starts where the sum from there on peaks
    const std::size_t lo = foundFirst - std::min(foundFirst, block), hi = std::min(n, foundFirst + block);
    double sum = 0.0, best = -INFINITY;
    for (std::size_t i = hi; i-- > lo;) {
      sum += excess(i);
      if (sum > best) best = sum, first = i;
    }
  }
  if (foundEnd < n) {  // and ends where the sum up to there peaks
    const std::size_t lo = foundEnd - std::min(foundEnd, block), hi = std::min(n, foundEnd + block);
    double sum = 0.0, best = -INFINITY;
    for (std::size_t i = lo; i < hi; ++i) {
      sum += excess(i);
      if (sum > best) best = sum, end = i + 1;
    }
  }
  return {first, end};
}

}  // namespace

std::size_t ActivityBlock(double rate, double symbolRate) {
  return static_cast<std::size_t>(std::max(8.0, std::round(kSymbolsPerBlock * rate / symbolRate)));
}

TBlockPowers::TBlockPowers(std::size_t size, std::size_t block, std::size_t step)
    : Size_(size),
      Block_(std::max<std::size_t>(1, block)),
      Step_(std::max<std::size_t>(1, step)),
      Power_(std::max<std::size_t>(1, size / Block_), 0.0),
      Count_(Power_.size(), 0) {}

void TBlockPowers::Add(std::span<const TSample> z) {
  Accumulate(z.size(), [z](std::size_t j) { return std::norm(std::complex<double>(z[j])); });
}

void TBlockPowers::AddPowers(std::span<const float> power) {
  Accumulate(power.size(), [power](std::size_t j) { return static_cast<double>(power[j]); });
}

template <class TPower>
void TBlockPowers::Accumulate(std::size_t n, TPower power) {
  const std::size_t blocks = Power_.size();
  const std::size_t samples = (Size_ + Step_ - 1) / Step_;  // those on the grid
  std::size_t i = 0;
  while (i < n && Seen_ + i < samples) {
    const std::size_t k = Seen_ + i;
    const std::size_t b = std::min(k * Step_ / Block_, blocks - 1);
    const std::size_t blockEnd = b + 1 == blocks ? samples : ((b + 1) * Block_ + Step_ - 1) / Step_;
    const std::size_t count = std::min(n - i, blockEnd - k);
    double sum = 0.0;
    for (std::size_t j = i; j < i + count; ++j) sum += power(j);
    Power_[b] += sum;
    Count_[b] += count;
    i += count;
  }
  Seen_ += n;
}

std::vector<double> TBlockPowers::Means() const {
  std::vector<double> means(Power_.size(), 0.0);
  for (std::size_t b = 0; b < means.size(); ++b)
    if (Count_[b] > 0) means[b] = Power_[b] / static_cast<double>(Count_[b]);
  return means;
}

TActivity FindActivity(std::span<const TSample> z, double rate, double symbolRate, double noiseVariance) {
  if (z.empty()) return {};
  TBlockPowers powers(z.size(), ActivityBlock(rate, symbolRate));
  powers.Add(z);
  return ActivityOfBlocks(powers.Means(), powers.Block(), z.size(), rate, noiseVariance);
}

TActivity ActivityOfBlocks(std::span<const double> power, std::size_t block, std::size_t size, double rate,
                           double noiseVariance) {
  TActivity a;
  if (size == 0 || power.empty()) return a;
  const std::size_t blocks = power.size();
  // The signal's level: from the strongest block, then the mean of the
  // blocks above the threshold it sets, a few times over (a single block's
  // peak would set the bar too high at low Es/N0).
  double level = *std::max_element(power.begin(), power.end());
  double threshold = noiseVariance;
  for (int pass = 0; pass < kLevelPasses; ++pass) {
    threshold = noiseVariance + kThresholdShare * (level - noiseVariance);
    double sum = 0.0;
    std::size_t count = 0;
    for (double p : power)
      if (p > threshold) {
        sum += p;
        ++count;
      }
    if (count == 0) break;
    level = sum / static_cast<double>(count);
  }
  threshold = noiseVariance + kThresholdShare * (level - noiseVariance);
  std::size_t active = 0, first = blocks, last = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    if (power[b] > threshold) {
      ++active;
      first = std::min(first, b);
      last = b;
    }
  }
  if (active == 0) return a;
  a.First = first * block;
  a.End = last + 1 == blocks ? size : (last + 1) * block;
  a.ActiveFraction = static_cast<double>(active) / static_cast<double>(blocks);
  a.ActiveSeconds = a.ActiveFraction * static_cast<double>(size) / rate;
  return a;
}

std::pair<std::size_t, std::size_t> ActiveSpan(std::span<const TSample> points, double symbolRate) {
  const std::size_t n = points.size();
  const std::size_t blocks = n / kShortBlock;
  const std::pair<std::size_t, std::size_t> all{0, n};
  if (blocks < 8) return all;
  const TShortSums sums = ShortBlockSums(points, blocks);
  const auto powers = StrongestQuarterPowers(sums);
  if (!powers) return all;

  const double need = std::pow(kRuleDeviations / kThresholdShare * powers->Noise / powers->Signal, 2.0);
  std::size_t block = kShortBlock;
  while (block < kMaxRuleBlock && static_cast<double>(block) < need) block *= 2;
  const double blockRate = symbolRate * static_cast<double>(block) / static_cast<double>(kShortBlock);
  const TActivity activity =
      ActivityOfBlocks(RuleBlockMeans(points, sums.Power, block), block, n, blockRate, powers->Noise);
  if (activity.End <= activity.First) return all;

  const auto [first, end] = EdgesAtSteps(points, sums.Power, activity.First, activity.End, block, powers->Noise);
  return end > first ? std::pair{first, end} : all;
}

}  // namespace coherent
