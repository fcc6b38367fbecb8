// The run's spectrum step (a 1024-point FFT, then ToPolar) against FFTW's
// 1024-point complex transform planned with FFTW_ESTIMATE. After the run the
// median times and their ratios to FFTW's are printed.
//
// Our transform works in place and its output shrinks by 1/N per pass, so
// every iteration first copies a fresh block in (as the run fills its block
// before each transform); BM_BlockCopy shows what that copy costs. FFTW
// transforms out of place from an untouched input, with no copy.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "fourier/Fourier.h"

namespace {

constexpr std::int32_t kN = 1024;  // the run's block length
// Each benchmark runs this often, interleaved at random with the others, and
// the medians are compared: the machine is shared, and single runs of the
// same code differ by half their time.
constexpr int kRepetitions = 9;

// A Hamming-windowed block of random 16-bit samples, as the run transforms.
TArrComplex WindowedBlock() {
  Fourier::InitFFT(kN, 3);
  std::mt19937 gen(2024u);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  TArrComplex block(kN);
  for (std::int32_t i = 0; i < kN; ++i) {
    block[static_cast<std::size_t>(i)] =
        TComplex{sample(gen) * Fourier::WinTable[static_cast<std::size_t>(i)], 0.0};
  }
  return block;
}

void BM_BlockCopy(benchmark::State& state) {
  const TArrComplex input = WindowedBlock();
  TArrComplex a(kN);
  for (auto _ : state) {
    std::memcpy(a.data(), input.data(), kN * sizeof(TComplex));
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlockCopy)->Repetitions(kRepetitions);

void BM_FFT(benchmark::State& state) {
  const TArrComplex input = WindowedBlock();
  TArrComplex a(kN);
  for (auto _ : state) {
    std::memcpy(a.data(), input.data(), kN * sizeof(TComplex));
    Fourier::FFT(a);
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FFT)->Repetitions(kRepetitions);

void BM_FFTToPolar(benchmark::State& state) {
  const TArrComplex input = WindowedBlock();
  TArrComplex a(kN);
  for (auto _ : state) {
    std::memcpy(a.data(), input.data(), kN * sizeof(TComplex));
    Fourier::FFT(a);
    Fourier::ToPolar(a);
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FFTToPolar)->Repetitions(kRepetitions);

void BM_FftwEstimate(benchmark::State& state) {
  const TArrComplex input = WindowedBlock();
  fftw_complex* in = fftw_alloc_complex(kN);
  fftw_complex* out = fftw_alloc_complex(kN);
  // Planned before the input is written: planning may use the arrays.
  fftw_plan plan = fftw_plan_dft_1d(kN, in, out, FFTW_BACKWARD, FFTW_ESTIMATE);
  for (std::int32_t i = 0; i < kN; ++i) {
    in[i][0] = input[static_cast<std::size_t>(i)].Re;
    in[i][1] = input[static_cast<std::size_t>(i)].Im;
  }
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
}
BENCHMARK(BM_FftwEstimate)->Repetitions(kRepetitions);

// Prints as usual and keeps each benchmark's median CPU time per iteration:
// on a shared machine the CPU time is steadier than the wall time, which
// also counts the waits for a core.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        MedianNs[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
  }
  std::map<std::string, double> MedianNs;  // benchmark name -> ns per iteration
};

}  // namespace

int main(int argc, char** argv) {
  // Interleave the repetitions unless the command line says otherwise.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto& t = reporter.MedianNs;
  if (t.count("BM_FFT") && t.count("BM_FFTToPolar") && t.count("BM_FftwEstimate") &&
      t.count("BM_BlockCopy")) {
    const double fftw = t.at("BM_FftwEstimate");
    const double fft = t.at("BM_FFT") - t.at("BM_BlockCopy");
    const double polar = t.at("BM_FFTToPolar") - t.at("BM_BlockCopy");
    std::printf("\nMedian CPU time per 1024-point transform (block copy taken off):\n");
    std::printf("  FFTW, estimate plan  %7.0f ns\n", fftw);
    std::printf("  FFT                  %7.0f ns  %.2fx FFTW\n", fft, fft / fftw);
    std::printf("  FFT + ToPolar        %7.0f ns  %.2fx FFTW\n", polar, polar / fftw);
  }
  return 0;
}
