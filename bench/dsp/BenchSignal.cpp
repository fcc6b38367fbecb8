/*
 * Builds the benchmarks' noisy PSK signal once per requested length and keeps it in function-local
 * maps, so later calls only look it up. The double signal is converted from the 16-bit one, so
 * both agree sample for sample.
 */
#include "BenchSignal.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <random>

const std::vector<std::int16_t>& BenchSamples(std::size_t count) {
  static std::map<std::size_t, std::vector<std::int16_t>> cache;
  // Map nodes don't move, so references handed out earlier stay valid when another length is
  // added.
  std::vector<std::int16_t>& x = cache[count];
  if (!x.empty() || count == 0) return x;
  const double pi = std::acos(-1.0);
  std::mt19937 rng(20261216);
  std::uniform_int_distribution<int> symbol(0, 3);
  std::normal_distribution<double> noise(0.0, 1500.0);
  const std::size_t perSymbol = static_cast<std::size_t>(kBenchSampleRate / kBenchSymbolRate);
  x.resize(count);
  double phase = 0.0;
  for (std::size_t t = 0; t < count; ++t) {
    // 8000 / 200 gives 40 samples per symbol, each at a multiple of 90 degrees.
    if (t % perSymbol == 0) phase = symbol(rng) * pi / 2;
    const double v = 8000.0 * std::cos(2 * pi * kBenchCarrier * static_cast<double>(t) / kBenchSampleRate + phase) + noise(rng);
    // Noise can push the sum past 16 bits, so it is limited before narrowing.
    const double clipped = v > 32767.0 ? 32767.0 : (v < -32768.0 ? -32768.0 : v);
    x[t] = static_cast<std::int16_t>(std::lround(clipped));
  }
  return x;
}

const std::vector<double>& BenchSignal(std::size_t count) {
  static std::map<std::size_t, std::vector<double>> cache;
  std::vector<double>& x = cache[count];
  if (!x.empty() || count == 0) return x;
  const std::vector<std::int16_t>& samples = BenchSamples(count);
  x.assign(samples.begin(), samples.end());
  return x;
}
