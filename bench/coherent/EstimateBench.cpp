// The first pass on a 30-minute recording at 8000 Hz (14.4 million samples,
// four phases, root-raised-cosine 0.35, Es/N0 12 dB; 200 Bd at 1800 Hz,
// 1200 and 2400 Bd at 2000 Hz, as the quality table's speed rows), from the
// samples in memory to the estimate and the baseband for the second pass.
// "items_per_second" counts input samples; above_recording_MB is the peak
// resident memory during one run above what was resident before it (the
// recording itself, 58 MB as float, not counted), the baseband handed on
// included.

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "coherent/estimate/BurstFinder.h"
#include "coherent/CoherentReceiver.h"
#include "synth/PskGenerator.h"

namespace coherent {
namespace {

const TRecording& HalfHour(double symbolRate) {
  static std::map<double, TRecording> recordings;
  auto found = recordings.find(symbolRate);
  if (found != recordings.end()) return found->second;
  recordings.clear();  // one recording alive at a time
  TPskSettings s;
  s.Phases = 4;
  s.CarrierHz = symbolRate > 1000.0 ? 2000.0 : 1800.0;
  s.SymbolRate = symbolRate;
  s.Pulse = TGenPulse::RootRaisedCosine;
  s.Rolloff = 0.35;
  s.EsN0dB = 12.0;
  s.InitialPhaseDeg = 30.0;
  s.SampleCount = 30LL * 60 * 8000;
  TRecording r;
  r.SampleRate = 8000.0;
  r.Real = GeneratePskWave(s).Real;
  r.Real.shrink_to_fit();
  return recordings.emplace(symbolRate, std::move(r)).first->second;
}

// Resident memory now or at its peak since the last reset, bytes (Linux).
double StatusBytes(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(name, 0) == 0) return std::stod(line.substr(std::strlen(name))) * 1024.0;
  return 0.0;
}

// Argument: the symbol rate, Bd.
void BM_EstimateHalfHour(benchmark::State& state) {
  const TRecording& recording = HalfHour(static_cast<double>(state.range(0)));
  double extra = 0.0;
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak
    const double before = StatusBytes("VmRSS:");
    TBaseband baseband;
    const TEstimate estimate = EstimateSignal(recording, THints{}, &baseband);
    benchmark::DoNotOptimize(estimate.Params.CarrierHz);
    benchmark::DoNotOptimize(baseband.Samples.data());
    extra = std::max(extra, StatusBytes("VmHWM:") - before);
    if (!estimate.Found) state.SkipWithError("no signal found");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(recording.Real.size()));
  state.counters["above_recording_MB"] = extra / 1e6;
}
BENCHMARK(BM_EstimateHalfHour)
    ->Arg(200)
    ->Arg(1200)
    ->Arg(2400)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);

// The search for transmissions that comes before the first pass, on the
// same recording (one signal that fills it: nothing to cut).
void BM_FindBurstsHalfHour(benchmark::State& state) {
  const TRecording& recording = HalfHour(static_cast<double>(state.range(0)));
  for (auto _ : state) {
    const std::vector<TBurstSpan> spans = FindBursts(recording);
    benchmark::DoNotOptimize(spans.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(recording.Real.size()));
}
BENCHMARK(BM_FindBurstsHalfHour)->Arg(1200)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

}  // namespace
}  // namespace coherent
