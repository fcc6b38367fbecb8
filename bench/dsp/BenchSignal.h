#pragma once
// A recording-like input for the benchmarks: four-phase PSK on a 1800 Hz
// carrier at 200 Bd, 8000 samples/s, 16-bit, with Gaussian noise and a fixed
// seed, converted to double as the run converts its samples.

#include <cstdint>
#include <vector>

constexpr double kBenchSampleRate = 8000.0;
constexpr double kBenchCarrier = 1800.0;
constexpr double kBenchSymbolRate = 200.0;

// count samples (one minute by default), the same on every call.
const std::vector<double>& BenchSignal(std::size_t count = 480000);
// The same samples as recorded, 16-bit.
const std::vector<std::int16_t>& BenchSamples(std::size_t count = 480000);
