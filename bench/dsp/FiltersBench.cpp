// Nanoseconds per sample of each filter, per sample and in its block form.
// The counter "per_sample" is the figure to read (CPU time per sample).

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchSignal.h"
#include "dsp/ReceiverDesign.h"
#include "dsp/TAru.h"
#include "dsp/TFIRFilter.h"
#include "dsp/THilbert.h"
#include "dsp/TIirLPF.h"
#include "dsp/TLPFPor1.h"

namespace {

constexpr std::int32_t kBlock = 1024;  // the run's block length

// Walks the bench signal one run-sized block per iteration.
class BlockWalk {
 public:
  // Returns a pointer to kBlock readable samples and moves on by one block. With the default
  // 480000 samples, 468 whole blocks fit; the next would end at 480256, so the walk returns to the
  // start and the last 768 samples are never used.
  const double* Next() {
    const std::vector<double>& x = BenchSignal();
    if (Pos_ + kBlock > x.size()) Pos_ = 0;
    const double* p = x.data() + Pos_;
    Pos_ += kBlock;
    return p;
  }

 private:
  std::size_t Pos_ = 0;
};

// Call it after the timing loop, when iterations() holds the final count. For example, 1000
// iterations are 1024000 samples; if they took 2.048 ms of CPU time, per_sample shows 2 ns.
void PerSample(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kBlock);
  // Inverted rate: CPU seconds per sample, shown with its SI prefix (n = ns).
  state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FIRFilter(benchmark::State& state) {
  // Built outside the loop, so the filter's design isn't timed and its state runs on from block to
  // block. The edges 0.2 and 0.25 are fractions of the sample rate: 1600 and 2000 Hz at 8000 Hz,
  // which is the carrier plus and minus 200 Hz.
  TFIRFilter f(2, 0.2, 0.25, 10, 30);
  BlockWalk walk;
  for (auto _ : state) {
    const double* x = walk.Next();
    // Summing the outputs and handing over the sum keeps the compiler from dropping the filter
    // calls as unused work.
    double acc = 0.0;
    for (std::int32_t i = 0; i < kBlock; ++i) acc += f.Filter(x[i]);
    benchmark::DoNotOptimize(acc);
  }
  PerSample(state);
}
BENCHMARK(BM_FIRFilter);

void BM_FIRFilterBlock(benchmark::State& state) {
  // Same design as in BM_FIRFilter, so the two figures differ only by the form of the call.
  TFIRFilter f(2, 0.2, 0.25, 10, 30);
  BlockWalk walk;
  std::vector<double> y(kBlock);
  for (auto _ : state) {
    f.FilterBlock(walk.Next(), y.data(), kBlock);
    benchmark::DoNotOptimize(y.data());
    // Together with the escaped pointer, this makes the compiler treat y as read, so the block's
    // writes have to take place in every iteration.
    benchmark::ClobberMemory();
  }
  PerSample(state);
}
BENCHMARK(BM_FIRFilterBlock);

void BM_Hilbert(benchmark::State& state) {
  THilbert h;
  BlockWalk walk;
  for (auto _ : state) {
    const double* x = walk.Next();
    double acc = 0.0;
    for (std::int32_t i = 0; i < kBlock; ++i) {
      double I, Q;
      h.Process(x[i], I, Q);
      // Both outputs enter the sum, so neither half of the work can be optimized away.
      acc += I + Q;
    }
    benchmark::DoNotOptimize(acc);
  }
  PerSample(state);
}
BENCHMARK(BM_Hilbert);

void BM_HilbertBlock(benchmark::State& state) {
  THilbert h;
  BlockWalk walk;
  // Allocated once before the loop, so the timing holds no allocation; each iteration overwrites
  // both arrays.
  std::vector<double> I(kBlock), Q(kBlock);
  for (auto _ : state) {
    h.ProcessBlock(walk.Next(), I.data(), Q.data(), kBlock);
    benchmark::DoNotOptimize(I.data());
    benchmark::DoNotOptimize(Q.data());
    benchmark::ClobberMemory();
  }
  PerSample(state);
}
BENCHMARK(BM_HilbertBlock);

void BM_Aru(benchmark::State& state) {
  TAru agc(kBenchSymbolRate, kBenchSampleRate, ReceiverDesign::AgcLevel);
  BlockWalk walk;
  for (auto _ : state) {
    const double* x = walk.Next();
    double acc = 0.0;
    for (std::int32_t i = 0; i < kBlock; ++i) {
      double I, Q;
      agc.Process(x[i], I, Q);
      acc += I + Q;
    }
    benchmark::DoNotOptimize(acc);
  }
  PerSample(state);
}
BENCHMARK(BM_Aru);

void BM_AruBlock(benchmark::State& state) {
  // Takes the same rates and level as BM_Aru, to keep the per-sample and block figures comparable.
  TAru agc(kBenchSymbolRate, kBenchSampleRate, ReceiverDesign::AgcLevel);
  BlockWalk walk;
  std::vector<double> I(kBlock), Q(kBlock);
  for (auto _ : state) {
    agc.ProcessBlock(walk.Next(), I.data(), Q.data(), kBlock);
    benchmark::DoNotOptimize(I.data());
    benchmark::DoNotOptimize(Q.data());
    benchmark::ClobberMemory();
  }
  PerSample(state);
}
BENCHMARK(BM_AruBlock);

void BM_LPFPor1(benchmark::State& state) {
  TLPFPor1 f(kBenchSymbolRate, kBenchSampleRate);
  BlockWalk walk;
  for (auto _ : state) {
    const double* x = walk.Next();
    double acc = 0.0;
    for (std::int32_t i = 0; i < kBlock; ++i) acc += f.Filter(x[i]);
    benchmark::DoNotOptimize(acc);
  }
  PerSample(state);
}
BENCHMARK(BM_LPFPor1);

// The receiver's two-section low-pass, one channel.
void BM_IirLPF(benchmark::State& state) {
  TIirLPF f(ReceiverDesign::LowPassSections, kBenchSymbolRate, kBenchSampleRate, ReceiverDesign::LowPassQuality,
            ReceiverDesign::LowPassGain);
  BlockWalk walk;
  for (auto _ : state) {
    const double* x = walk.Next();
    double acc = 0.0;
    for (std::int32_t i = 0; i < kBlock; ++i) acc += f.Filter(x[i]);
    benchmark::DoNotOptimize(acc);
  }
  PerSample(state);
}
BENCHMARK(BM_IirLPF);

}  // namespace
