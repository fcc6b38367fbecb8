// The front end every input sample passes: mixing to baseband and
// decimating. "items_per_second" counts input samples; ns per input sample
// is 1e9 / that.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "coherent/estimate/BasebandConverter.h"
#include "coherent/estimate/BasebandPlan.h"

namespace coherent {
namespace {

constexpr std::size_t kSamples = 1 << 21;

TRecording Noise(double rate, bool complex) {
  TRecording r;
  r.SampleRate = rate;
  r.Complex = complex;
  std::mt19937 engine(5);
  std::normal_distribution<float> normal(0.0f, 1000.0f);
  for (std::size_t i = 0; i < kSamples; ++i) {
    if (complex)
      r.Iq.emplace_back(normal(engine), normal(engine));
    else
      r.Real.push_back(normal(engine));
  }
  return r;
}

// Arguments: input rate, symbol rate, complex (0/1), the baseband's use
// (0 estimation, 1 the demodulator's, made around the carrier).
void BM_Baseband(benchmark::State& state) {
  const auto rate = static_cast<double>(state.range(0));
  const auto symbolRate = static_cast<double>(state.range(1));
  const bool complex = state.range(2) != 0;
  const TRecording rec = Noise(rate, complex);
  const TBasebandUse use = state.range(3) != 0 ? TBasebandUse::Demodulation : TBasebandUse::Estimation;
  const TBasebandPlan plan =
      PlanBaseband(rate, complex, complex ? 300.0 : 1800.0, symbolRate, 0.75 * symbolRate, use);
  const TBasebandConverter converter(rate, complex, plan);
  for (auto _ : state) {
    TBaseband bb = converter.Convert(rec);
    benchmark::DoNotOptimize(bb.Samples.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSamples));
  state.counters["taps"] = static_cast<double>(converter.LowPass().size());
  state.counters["decimation"] = static_cast<double>(plan.Decimation);
}
BENCHMARK(BM_Baseband)
    ->Args({8000, 200, 0, 0})
    ->Args({8000, 50, 0, 0})
    ->Args({8000, 2400, 0, 0})
    ->Args({48000, 200, 0, 0})
    ->Args({8000, 200, 1, 0})
    ->Args({8000, 200, 0, 1})
    ->Args({8000, 1200, 0, 1})
    ->Args({8000, 2400, 0, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace coherent
