// The pictures of a coherent run over a 30-minute recording at 8000 Hz
// (14.4 million samples; four phases at 1200 Bd, 2.16 million decided
// points, 400 eye traces), on one core: the spectrogram's cells over the
// whole recording, the averaged spectrum, the four bitmaps, and everything
// including the four PNG files (the target: under 0.5 s). The receiver's
// own run is made once, outside the timing.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "coherent/CoherentReceiver.h"
#include "pictures/ConstellationPicture.h"
#include "pictures/EyePicture.h"
#include "pictures/PngFile.h"
#include "pictures/RunSeen.h"
#include "pictures/SpectrogramPicture.h"
#include "pictures/SpectrumPicture.h"
#include "synth/PskGenerator.h"

namespace {

struct THalfHour {
  coherent::TRecording Recording;
  TSamplesView Samples;
  TRunSeen Seen;
};

const THalfHour& HalfHour() {
  static const THalfHour run = [] {
    THalfHour h;
    TPskSettings s;
    s.Phases = 4;
    s.CarrierHz = 2000.0;
    s.SymbolRate = 1200.0;
    s.Pulse = TGenPulse::RootRaisedCosine;
    s.Rolloff = 0.35;
    s.EsN0dB = 12.0;
    s.SampleCount = 30LL * 60 * 8000;
    h.Recording.SampleRate = 8000.0;
    h.Recording.Real = GeneratePskWave(s).Real;
    h.Samples = TSamplesView::Of(h.Recording);
    coherent::TDemodOptions options;
    options.KeepSymbols = true;
    options.KeepEye = true;
    h.Seen = CoherentSeen("halfhour.wav", h.Samples, coherent::Receive(h.Recording, {}, options));
    return h;
  }();
  return run;
}

void BM_SpectrogramCells(benchmark::State& state) {
  const THalfHour& h = HalfHour();
  for (auto _ : state) benchmark::DoNotOptimize(SpectrogramCells(h.Samples, WholeView(h.Samples)));
}
BENCHMARK(BM_SpectrogramCells)->Unit(benchmark::kMillisecond);

void BM_AverageSpectrum(benchmark::State& state) {
  const THalfHour& h = HalfHour();
  for (auto _ : state) benchmark::DoNotOptimize(AverageSpectrum(h.Samples));
}
BENCHMARK(BM_AverageSpectrum)->Unit(benchmark::kMillisecond);

void BM_Constellation(benchmark::State& state) {
  const THalfHour& h = HalfHour();
  for (auto _ : state) benchmark::DoNotOptimize(ConstellationPicture(h.Seen, TPictureTexts::English()));
  state.counters["points"] = static_cast<double>(h.Seen.Points.size());
}
BENCHMARK(BM_Constellation)->Unit(benchmark::kMillisecond);

void BM_Eye(benchmark::State& state) {
  const THalfHour& h = HalfHour();
  for (auto _ : state) benchmark::DoNotOptimize(EyePicture(h.Seen, TPictureTexts::English()));
}
BENCHMARK(BM_Eye)->Unit(benchmark::kMillisecond);

// Everything korvane-demod --plot does after the run: the four drawn and written.
void BM_AllFourAsPng(benchmark::State& state) {
  const THalfHour& h = HalfHour();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("korvane_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const TPictureTexts& texts = TPictureTexts::English();
  for (auto _ : state) {
    WritePng(ConstellationPicture(h.Seen, texts), (dir / "c.png").string());
    WritePng(EyePicture(h.Seen, texts), (dir / "e.png").string());
    WritePng(SpectrumPicture(h.Seen, AverageSpectrum(h.Samples), texts), (dir / "s.png").string());
    WritePng(SpectrogramPicture(h.Seen, SpectrogramCells(h.Samples, WholeView(h.Samples)), texts), (dir / "g.png").string());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AllFourAsPng)->Unit(benchmark::kMillisecond);

}  // namespace
