// The first pass on a 30-minute recording at 8000 Hz (14.4 million samples,
// four phases, root-raised-cosine 0.35, 200 Bd at 1800 Hz, Es/N0 15 dB),
// from the samples in memory to the estimate and the baseband for the
// second pass. "items_per_second" counts input samples; peak_rss_MB is the
// process's peak resident size (the recording itself is 58 MB as float).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "cli/gen/PskGenerator.h"
#include "coherent/CoherentReceiver.h"

namespace coherent {
namespace {

const TRecording& HalfHour() {
  static const TRecording recording = [] {
    TPskSettings s;
    s.Phases = 4;
    s.CarrierHz = 1800.0;
    s.SymbolRate = 200.0;
    s.Pulse = TGenPulse::RootRaisedCosine;
    s.Rolloff = 0.35;
    s.EsN0dB = 15.0;
    s.InitialPhaseDeg = 30.0;
    s.SampleCount = 30LL * 60 * 8000;
    TRecording r;
    r.SampleRate = 8000.0;
    r.Real = GeneratePskWave(s).Real;
    return r;
  }();
  return recording;
}

void BM_EstimateHalfHour(benchmark::State& state) {
  const TRecording& recording = HalfHour();
  for (auto _ : state) {
    TBaseband baseband;
    const TEstimate estimate = EstimateSignal(recording, THints{}, &baseband);
    benchmark::DoNotOptimize(estimate.Params.CarrierHz);
    benchmark::DoNotOptimize(baseband.Samples.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(recording.Real.size()));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_EstimateHalfHour)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

}  // namespace
}  // namespace coherent
