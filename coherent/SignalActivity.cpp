#include "coherent/SignalActivity.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace coherent {

namespace {

constexpr double kSymbolsPerBlock = 16.0;
constexpr double kThresholdShare = 1.0 / 3.0;  // of the way from the noise to the signal's level
constexpr int kLevelPasses = 4;

}  // namespace

TActivity FindActivity(std::span<const TSample> z, double rate, double symbolRate, double noiseVariance) {
  TActivity a;
  if (z.empty()) return a;
  const auto block = static_cast<std::size_t>(std::max(8.0, std::round(kSymbolsPerBlock * rate / symbolRate)));
  const std::size_t blocks = std::max<std::size_t>(1, z.size() / block);
  std::vector<double> power(blocks, 0.0);
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t from = b * block;
    const std::size_t to = b + 1 == blocks ? z.size() : from + block;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += std::norm(std::complex<double>(z[i]));
    power[b] = sum / static_cast<double>(to - from);
  }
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
  a.End = last + 1 == blocks ? z.size() : (last + 1) * block;
  a.ActiveFraction = static_cast<double>(active) / static_cast<double>(blocks);
  a.ActiveSeconds = a.ActiveFraction * static_cast<double>(z.size()) / rate;
  return a;
}

}  // namespace coherent
