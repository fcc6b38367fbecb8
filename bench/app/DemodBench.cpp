// korvane-demod's work end to end, as the command line does it: read a
// 30-minute recording (14.4 million samples) from disk, run the receiver
// chain over it, score nothing, print nothing. "items_per_second" is the
// figure to read: samples per second. The parallel case runs one file per
// thread, all at once, and counts the samples of all of them against the
// wall clock. peak_rss_MB is the process's peak resident size so far; the
// command-line figure comes from /usr/bin/time -v (see README.md here).
// BM_DemodRun times the engine's run alone on the recording already in
// memory, in both forms (the fast one the tools use, and the plain
// reference), with and without carrier tracking.
//
// On a shared machine the mean wanders with the neighbours' load: run with
// --benchmark_repetitions=N and read the "min" rows, the run least disturbed.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/RecordingLoader.h"
#include "app/TDemodRun.h"
#include "cli/demod/DemodJob.h"
#include "cli/demod/TCliHost.h"
#include "fourier/Fourier.h"
#include "synth/PskGenerator.h"

namespace {

constexpr std::int64_t kSamples = 30LL * 60 * 8000;  // 30 minutes at 8000 Hz

// One generated recording on disk for the whole program, removed at exit.
class TRecordingFile {
 public:
  TRecordingFile() {
    Path = (std::filesystem::temp_directory_path() / ("korvane_bench_" + std::to_string(::getpid()) + ".wav")).string();
    TPskSettings s;
    s.Phases = 4;
    s.SampleCount = kSamples;
    s.EsN0dB = 20.0;
    WriteWav(Path, GeneratePsk(s).Samples);
  }
  ~TRecordingFile() { std::filesystem::remove(Path); }
  std::string Path;
};

const std::string& RecordingPath() {
  static TRecordingFile file;
  return file.Path;
}

TDemodSettings FourPhases() {
  TDemodSettings settings;
  settings.Fields.ModulIndex = 1;
  return settings;
}

// The least disturbed of the repetitions.
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void SetCounters(benchmark::State& state, std::int64_t samples) {
  state.SetItemsProcessed(samples);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_DemodFile(benchmark::State& state) {
  Fourier::FFTSize = 1024;
  const std::string& path = RecordingPath();
  const TDemodSettings settings = FourPhases();
  for (auto _ : state) {
    TDemodOutcome outcome = DemodulateFile(path, settings, {});
    if (outcome.Status != ExitOk) state.SkipWithError(outcome.Message.c_str());
    benchmark::DoNotOptimize(outcome.ResultLine.data());
  }
  SetCounters(state, state.iterations() * kSamples);
}
BENCHMARK(BM_DemodFile)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

// The engine's run alone: range(0) 1 for the plain reference form, range(1)
// 1 for carrier tracking.
void BM_DemodRun(benchmark::State& state) {
  Fourier::FFTSize = 1024;
  TMainState recording;
  if (OpenRecording(recording, RecordingPath()) == TLoadOutcome::Refused) {
    state.SkipWithError("recording refused");
    return;
  }
  const TRunForm form = state.range(0) ? TRunForm::PlainReference : TRunForm::Fast;
  TRunFields fields;
  fields.ModulIndex = 1;
  for (auto _ : state) {
    TCliHost host(state.range(1) != 0, {}, nullptr);  // the command line's host, as korvane-demod runs it
    const TRunResult result = RunDemodulation(recording, fields, host, nullptr, form);
    benchmark::DoNotOptimize(result.Text.data());
  }
  SetCounters(state, state.iterations() * kSamples);
}
BENCHMARK(BM_DemodRun)
    ->ArgNames({"plain", "afc"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Min);

// Several files at once, one per thread, as korvane-demod does with several
// arguments (the same file each time: the page cache serves them alike).
void BM_DemodFilesInParallel(benchmark::State& state) {
  Fourier::FFTSize = 1024;
  const std::string& path = RecordingPath();
  const TDemodSettings settings = FourPhases();
  const auto files = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (int f = 0; f < files; ++f)
      threads.emplace_back([&] { benchmark::DoNotOptimize(DemodulateFile(path, settings, {}).Status); });
    for (std::thread& t : threads) t.join();
  }
  SetCounters(state, state.iterations() * kSamples * files);
}
BENCHMARK(BM_DemodFilesInParallel)
    ->DenseRange(1, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Min);

}  // namespace
