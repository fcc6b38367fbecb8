// The demodulation run's whole chain on a recording-like input:
// band-pass FIR -> gain control -> quadrature oscillator -> mixing -> two
// low-pass filters -> magnitude -> envelope band-pass -> square wave ->
// symbol clock, with a four-phase decision at each strobe. The carrier loop
// is left out (its correction stays 0.0): it runs once per symbol, not per
// sample. "items_per_second" is the figure to read: samples per second.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "BenchSignal.h"
#include "dsp/ReceiverDesign.h"
#include "dsp/TFrontEnd.h"
#include "dsp/TReceiverTail.h"
#include "dsp/uDSP.h"
#include "fourier/TComplex.h"

namespace {

using namespace ReceiverDesign;

constexpr std::int32_t kBlock = 1024;  // the run's block length

class TChain {
 public:
  TChain()
      : Agc(kBenchSymbolRate, kBenchSampleRate, AgcLevel),
        CarrierGen(kBenchCarrier, CarrierAmplitude, kBenchSampleRate),
        LpfI(LowPassSections, kBenchSymbolRate, kBenchSampleRate, LowPassQuality, LowPassGain),
        LpfQ(LowPassSections, kBenchSymbolRate, kBenchSampleRate, LowPassQuality, LowPassGain),
        BandPass(BandPassKind, (kBenchCarrier - 200.0) / kBenchSampleRate, (kBenchCarrier + 200.0) / kBenchSampleRate,
                 BandPassTransitionPercent, BandPassTaps),
        ClockSync(kBenchSymbolRate, kBenchSampleRate, ClockIntegralGain, ClockProportionalGain),
        EnvFilter(EnvelopeSections, kBenchSymbolRate, EnvelopeWidthHz, kBenchSampleRate, EnvelopeGain),
        Decoder(PSK4Points, 4),
        FirOut_(kBlock),
        AgcI_(kBlock),
        AgcQ_(kBlock) {
    Text.reserve(1 << 16);
  }

  // One block, every sample through the per-sample forms.
  void RunPlain(const double* x, std::int32_t n) {
    for (std::int32_t k = 0; k < n; ++k) {
      double I, Q;
      Agc.Process(BandPass.Filter(x[k]), I, Q);
      Tail(I, Q);
    }
  }

  // One block, the FIR filter and the gain control in their block forms.
  void RunBlock(const double* x, std::int32_t n) {
    BandPass.FilterBlock(x, FirOut_.data(), n);
    Agc.ProcessBlock(FirOut_.data(), AgcI_.data(), AgcQ_.data(), n);
    for (std::int32_t k = 0; k < n; ++k) Tail(AgcI_[static_cast<std::size_t>(k)], AgcQ_[static_cast<std::size_t>(k)]);
  }

  // One block, FIR and gain control in their block forms, the rest in
  // TReceiverTail's schedule (the run's form before TFrontEnd).
  void RunTail(const double* x, std::int32_t n) {
    BandPass.FilterBlock(x, FirOut_.data(), n);
    Agc.ProcessBlock(FirOut_.data(), AgcI_.data(), AgcQ_.data(), n);
    FastTail.BeginBlock(AgcI_.data(), AgcQ_.data(), n, FreqCorr);
    while (FastTail.NextStrobe() >= 0) Decide(FastTail.Mixed());
  }

  // One block, the run's fast form: TReceiverTail over this block carrying
  // TFrontEnd's work on the next block (x has n samples more) along.
  void RunFast(const std::int16_t* x, std::int32_t n) {
    Front.Take(x, n);
    const double* I = Front.I();
    const double* Q = Front.Q();
    Front.Begin(x + n, n);
    FastTail.BeginBlock(I, Q, n, FreqCorr, &Front);
    while (FastTail.NextStrobe() >= 0) Decide(FastTail.Mixed());
    Front.Finish();
  }

  // Everything after the gain control, for one sample.
  void Tail(double agcI, double agcQ) {
    double osc1, osc2;
    CarrierGen.Next(FreqCorr, osc1, osc2);
    TComplex mixed = CMul(MakeComplex(agcI, agcQ), MakeComplex(osc1, -osc2));
    mixed.Re = LpfI.Filter(mixed.Re);
    mixed.Im = LpfQ.Filter(mixed.Im);
    const double env = EnvFilter.Filter(std::sqrt(mixed.Re * mixed.Re + mixed.Im * mixed.Im));
    if (env > PrevEnv && env * PrevEnv < 0) Square = -Square;
    PrevEnv = env;
    double clockCorr;
    if (ClockSync.Step(Square, clockCorr)) Decide(mixed);
  }

  void Decide(const TComplex& mixed) {
    double phaseErr, ampErr;
    char symbol;
    Decoder.Decode(mixed.Re, mixed.Im, phaseErr, ampErr, symbol);
    if (Text.size() == Text.capacity()) Text.clear();  // keep the benchmark from allocating
    Text.push_back(symbol);
  }

  TAru Agc;
  TGenSinCosUpr CarrierGen;
  TIirLPF LpfI, LpfQ;
  TFIRFilter BandPass;
  TTaktSync ClockSync;
  TIIRFilter1 EnvFilter;
  TPSKDecoder Decoder;
  // The fast form, with its own copy of the chain's state.
  TReceiverTail FastTail{CarrierGen, LpfI, LpfQ, EnvFilter, ClockSync};
  TFrontEnd Front{BandPass, Agc};
  double FreqCorr = 0.0;  // carrier loop correction, held at 0
  double PrevEnv = 0.0;
  double Square = 1.0;
  std::string Text;

 private:
  std::vector<double> FirOut_, AgcI_, AgcQ_;  // one block of FIR and gain control outputs
};

enum TForm { kPerSample, kBlockForms, kTail, kFast };

// The block of the signal at pos (the fast form reads one more block ahead).
void RunForm(TChain& chain, TForm form, std::size_t pos) {
  const double* x = &BenchSignal()[pos];
  switch (form) {
    case kPerSample: chain.RunPlain(x, kBlock); break;
    case kBlockForms: chain.RunBlock(x, kBlock); break;
    case kTail: chain.RunTail(x, kBlock); break;
    case kFast: chain.RunFast(&BenchSamples()[pos], kBlock); break;
  }
}

template <TForm Form>
void BM_Chain(benchmark::State& state) {
  const std::vector<double>& x = BenchSignal();
  {
    // Every form must decide the same symbols; a benchmark of a wrong chain is worthless.
    TChain plain, timed;
    for (std::size_t pos = 0; pos + kBlock <= 64 * kBlock; pos += kBlock) {
      plain.RunPlain(&x[pos], kBlock);
      RunForm(timed, Form, pos);
    }
    if (plain.Text != timed.Text || plain.Text.empty()) {
      state.SkipWithError("this form and the per-sample chain disagree");
      return;
    }
  }
  TChain chain;
  std::size_t pos = 0;
  for (auto _ : state) {
    if (pos + 2 * kBlock > x.size()) pos = 0;
    RunForm(chain, Form, pos);
    pos += kBlock;
    benchmark::DoNotOptimize(chain.Text.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
// Every block per sample; FIR and gain control in block forms and the rest
// per sample (the run before TReceiverTail); block forms then
// TReceiverTail (the run before TFrontEnd); the run's fast form.
BENCHMARK(BM_Chain<kPerSample>)->Name("BM_ChainPerSample");
BENCHMARK(BM_Chain<kBlockForms>)->Name("BM_ChainBlock");
BENCHMARK(BM_Chain<kTail>)->Name("BM_ChainTail");
BENCHMARK(BM_Chain<kFast>)->Name("BM_ChainFast");

// The part of the chain after the gain control alone, to show where the
// remaining time goes.
// The gain control's outputs for the first n samples of the signal, from
// the chain's own band-pass filter and gain control.
struct TGainOutputs {
  std::vector<double> I, Q;
};
TGainOutputs GainOutputs(TChain& chain, std::size_t n) {
  std::vector<double> fir(n);
  TGainOutputs out{std::vector<double>(n), std::vector<double>(n)};
  chain.BandPass.FilterBlock(BenchSignal().data(), fir.data(), static_cast<std::int32_t>(n));
  chain.Agc.ProcessBlock(fir.data(), out.I.data(), out.Q.data(), static_cast<std::int32_t>(n));
  return out;
}

// Fast: in TReceiverTail's schedule (the run's fast form without the
// feed-forward stages; what the band-pass and gain control carried along
// cost is BM_ChainFast minus this), else per sample.
template <bool Fast>
void BM_AfterGainControl(benchmark::State& state) {
  TChain chain;
  const std::size_t n = 64 * kBlock;
  const auto [I, Q] = GainOutputs(chain, n);
  std::size_t pos = 0;
  for (auto _ : state) {
    if (pos + kBlock > n) pos = 0;
    if constexpr (Fast) {
      chain.FastTail.BeginBlock(&I[pos], &Q[pos], kBlock, chain.FreqCorr);
      while (chain.FastTail.NextStrobe() >= 0) chain.Decide(chain.FastTail.Mixed());
    } else {
      for (std::int32_t k = 0; k < kBlock; ++k)
        chain.Tail(I[pos + static_cast<std::size_t>(k)], Q[pos + static_cast<std::size_t>(k)]);
    }
    pos += kBlock;
    benchmark::DoNotOptimize(chain.Text.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_AfterGainControl<false>)->Name("BM_ChainAfterGainControl");
BENCHMARK(BM_AfterGainControl<true>)->Name("BM_TailAfterGainControl");

// The fast form with the band-pass and gain control on a second thread
// instead of carried along: while the tail runs through one block on the
// calling thread, the helper works out the next block's feed-forward
// outputs. Not the tools' form (they use one core per file); the figure
// shows what the tail alone leaves. Both threads spin while they wait: run
// it on two free cores, never under taskset to one.
class TTwoThreadChain {
 public:
  explicit TTwoThreadChain(TChain& chain) : Chain_(chain), Helper_([this] { Serve(); }) {}
  ~TTwoThreadChain() {
    Quit_.store(true, std::memory_order_release);
    Helper_.join();
  }

  // The block of samples at pos, with the helper preparing the one at next.
  void Block(std::size_t pos, std::size_t next) {
    const std::vector<std::int16_t>& x = BenchSamples();
    if (Asked_ > 0) {
      while (Done_.load(std::memory_order_acquire) < Asked_) {
      }
    }
    Chain_.Front.Take(&x[pos], kBlock);  // prepared by the helper, or now
    const double* I = Chain_.Front.I();
    const double* Q = Chain_.Front.Q();
    NextPos_ = next;
    Request_.store(++Asked_, std::memory_order_release);
    Chain_.FastTail.BeginBlock(I, Q, kBlock, Chain_.FreqCorr);
    while (Chain_.FastTail.NextStrobe() >= 0) Chain_.Decide(Chain_.FastTail.Mixed());
  }

 private:
  void Serve() {
    std::int64_t served = 0;
    for (;;) {
      while (Request_.load(std::memory_order_acquire) == served) {
        if (Quit_.load(std::memory_order_acquire)) return;
      }
      ++served;
      Chain_.Front.Begin(&BenchSamples()[NextPos_], kBlock);
      Chain_.Front.Finish();
      Done_.store(served, std::memory_order_release);
    }
  }

  TChain& Chain_;
  std::size_t NextPos_ = 0;            // the block the helper is asked for
  std::int64_t Asked_ = 0;             // requests made (calling thread)
  std::atomic<std::int64_t> Request_{0}, Done_{0};
  std::atomic<bool> Quit_{false};
  std::thread Helper_;
};

void BM_ChainTwoThreads(benchmark::State& state) {
  const std::vector<double>& x = BenchSignal();
  BenchSamples();  // made before the helper starts
  {
    TChain plain, timed;
    TTwoThreadChain two(timed);
    for (std::size_t pos = 0; pos + kBlock <= 64 * kBlock; pos += kBlock) {
      plain.RunPlain(&x[pos], kBlock);
      two.Block(pos, pos + kBlock);
    }
    if (plain.Text != timed.Text || plain.Text.empty()) {
      state.SkipWithError("the two-thread form and the per-sample chain disagree");
      return;
    }
  }
  TChain chain;
  TTwoThreadChain two(chain);
  std::size_t pos = 0;
  for (auto _ : state) {
    const std::size_t next = pos + 2 * kBlock > x.size() ? 0 : pos + kBlock;
    two.Block(pos, next);
    pos = next;
    benchmark::DoNotOptimize(chain.Text.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_ChainTwoThreads)->UseRealTime();


// The stages of that remainder one by one, each on its own (in the chain
// they overlap, so these add up to more than the chain's figure).
void BM_StageOscillator(benchmark::State& state) {
  TGenSinCosUpr gen(kBenchCarrier, CarrierAmplitude, kBenchSampleRate);
  for (auto _ : state) {
    double acc = 0.0;
    for (std::int32_t k = 0; k < kBlock; ++k) {
      double a, b;
      gen.Next(0.0, a, b);
      acc += a + b;
    }
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_StageOscillator);

void BM_StageEnvelopeBandPass(benchmark::State& state) {
  const std::vector<double>& x = BenchSignal();
  TIIRFilter1 f(EnvelopeSections, kBenchSymbolRate, EnvelopeWidthHz, kBenchSampleRate, EnvelopeGain);
  std::size_t pos = 0;
  for (auto _ : state) {
    if (pos + kBlock > x.size()) pos = 0;
    double acc = 0.0;
    for (std::int32_t k = 0; k < kBlock; ++k) acc += f.Filter(x[pos + static_cast<std::size_t>(k)]);
    pos += kBlock;
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_StageEnvelopeBandPass);

void BM_StageClockSync(benchmark::State& state) {
  TTaktSync sync(kBenchSymbolRate, kBenchSampleRate, ClockIntegralGain, ClockProportionalGain);
  double square = 1.0;
  std::int32_t t = 0;
  for (auto _ : state) {
    std::int32_t strobes = 0;
    for (std::int32_t k = 0; k < kBlock; ++k, ++t) {
      if (t % 20 == 0) square = -square;  // a 200 Hz square wave at 8000 Hz
      double corr;
      strobes += sync.Step(square, corr) ? 1 : 0;
    }
    benchmark::DoNotOptimize(strobes);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_StageClockSync);

}  // namespace
