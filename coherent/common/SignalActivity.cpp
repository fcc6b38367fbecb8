#include "coherent/common/SignalActivity.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace coherent {

namespace {

constexpr double kSymbolsPerBlock = 16.0;
constexpr double kThresholdShare = 1.0 / 3.0;  // of the way from the noise to the signal's level
constexpr int kLevelPasses = 4;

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

}  // namespace coherent
