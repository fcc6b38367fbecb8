// The generator's speed and memory. BM_Source: samples made per second of
// CPU time by TPskSource, noise included, for each pulse and output kind.
// BM_KorvaneGen: korvane-gen run as a program on long recordings written to
// /dev/null; child_peak_rss_MB is its peak resident size, to set against
// file_MB, the size of what it wrote: streaming keeps the first flat
// whatever the second.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <complex>
#include <string>
#include <vector>

#include "synth/TPskSource.h"

namespace {

void BM_Source(benchmark::State& state) {
  TPskSettings s;
  s.Phases = 4;
  s.SampleCount = 1 << 22;
  s.EsN0dB = 10.0;
  s.Pulse = state.range(0) ? TGenPulse::RootRaisedCosine : TGenPulse::Rect;
  s.Iq = state.range(1) != 0;
  std::vector<double> real(4096);
  std::vector<std::complex<double>> complex(4096);
  std::string digits;
  for (auto _ : state) {
    TPskSource source(s);
    while (s.Iq ? source.Next(complex, digits) : source.Next(real, digits)) digits.clear();
  }
  state.SetItemsProcessed(state.iterations() * s.SampleCount);
  state.SetLabel(std::string(state.range(0) ? "rrc" : "rect") + (s.Iq ? " I/Q" : " real"));
}
BENCHMARK(BM_Source)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

struct TCase {
  const char* Label;
  std::vector<std::string> Args;
  double FileMB;
  std::int64_t Samples;
};

const TCase Cases[] = {
    {"2 h, 8000 Hz, rect, canonical WAV", {"--mod", "4", "--esn0", "10", "--seconds", "7200", "-o", "/dev/null"},
     7200 * 8000 * 2 / 1e6, 7200LL * 8000},
    {"10 min, 48000 Hz, rrc, stereo float WAV",
     {"--mod", "8", "--esn0", "10", "--seconds", "600", "--sample-rate", "48000", "--rate", "2400", "--pulse", "rrc",
      "--format", "float", "--channels", "2", "-o", "/dev/null"},
     600 * 48000 * 8 / 1e6, 600LL * 48000},
};

void BM_KorvaneGen(benchmark::State& state) {
  const TCase& c = Cases[state.range(0)];
  long peakKb = 0;
  for (auto _ : state) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<char*> argv{const_cast<char*>(KORVANE_GEN_PATH)};
      for (const std::string& a : c.Args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(KORVANE_GEN_PATH, argv.data());
      ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("korvane-gen failed");
    peakKb = std::max(peakKb, usage.ru_maxrss);
  }
  state.SetItemsProcessed(state.iterations() * c.Samples);
  state.counters["child_peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
  state.counters["file_MB"] = c.FileMB;
  state.SetLabel(c.Label);
}
BENCHMARK(BM_KorvaneGen)->DenseRange(0, 1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
