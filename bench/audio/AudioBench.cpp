// The recording reader's speed, from disk (the page cache after the first
// pass), one thread. "items_per_second" is the figure to read: input frames
// per second.
//   BM_ResampleStereo48k  a 30-minute 48 kHz stereo 16-bit WAV (86.4 million
//                         frames, 346 MB) read, averaged and brought to
//                         8000 Hz 16-bit for the classic receiver; the target
//                         is at least 100 million frames per second
//   BM_Canonical8k_*      a 30-minute canonical 8000 Hz file (14.4 million
//                         samples) through the classic loader, through the
//                         reader into the classic form, through the reader
//                         into the coherent receiver's floats, and streamed
//                         through the reader as floats in blocks of 64 Ki
//                         samples into one buffer. The coherent form's 58 MB
//                         are fresh pages from the system every time (glibc
//                         maps blocks beyond 32 MB anew); the loader's 29 MB
//                         come back from the heap, so the streamed figure is
//                         the one to hold against the loader.

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/RecordingLoader.h"
#include "audio/ToClassic.h"
#include "audio/ToCoherent.h"
#include "synth/PskGenerator.h"

namespace {

constexpr std::int64_t kSeconds = 30 * 60;

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("korvane_bench_audio_" + std::to_string(::getpid()) + name))
      .string();
}

// A file on disk for the whole program, removed at exit.
struct TTempFile {
  explicit TTempFile(std::string path) : Path(std::move(path)) {}
  ~TTempFile() { std::filesystem::remove(Path); }
  std::string Path;
};

// Two tones, one per channel, written through libsndfile in blocks.
const std::string& Stereo48k() {
  static const TTempFile file = [] {
    TTempFile f(TempPath("_48k.wav"));
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open(f.Path.c_str(), SFM_WRITE, &info);
    std::vector<short> block(2 * 48000);
    for (std::int64_t s = 0; s < kSeconds; ++s) {
      for (std::size_t i = 0; i < 48000; ++i) {
        block[2 * i] = static_cast<short>(8000.0 * std::sin(0.2356 * static_cast<double>(i)));
        block[2 * i + 1] = static_cast<short>(6000.0 * std::sin(0.1309 * static_cast<double>(i)));
      }
      sf_writef_short(sf, block.data(), 48000);
    }
    sf_close(sf);
    return f;
  }();
  return file.Path;
}

const std::string& Canonical8k() {
  static const TTempFile file = [] {
    TTempFile f(TempPath("_8k.wav"));
    TPskSettings s;
    s.Phases = 4;
    s.SampleCount = kSeconds * 8000;
    s.EsN0dB = 20.0;
    WriteWav(f.Path, GeneratePsk(s).Samples);
    return f;
  }();
  return file.Path;
}

void BM_ResampleStereo48k(benchmark::State& state) {
  const std::string& path = Stereo48k();
  for (auto _ : state) {
    const TClassicInput input = ReadClassicRecording(path, {});
    benchmark::DoNotOptimize(input.Recording.Samples.data());
  }
  state.SetItemsProcessed(state.iterations() * kSeconds * 48000);
}
BENCHMARK(BM_ResampleStereo48k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_Canonical8k_Loader(benchmark::State& state) {
  const std::string& path = Canonical8k();
  for (auto _ : state) {
    TRecording recording;
    LoadRecording(path, recording);
    benchmark::DoNotOptimize(recording.Samples.data());
  }
  state.SetItemsProcessed(state.iterations() * kSeconds * 8000);
}
BENCHMARK(BM_Canonical8k_Loader)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Canonical8k_ReaderClassic(benchmark::State& state) {
  const std::string& path = Canonical8k();
  for (auto _ : state) {
    const TClassicInput input = ReadClassicRecording(path, {});
    benchmark::DoNotOptimize(input.Recording.Samples.data());
  }
  state.SetItemsProcessed(state.iterations() * kSeconds * 8000);
}
BENCHMARK(BM_Canonical8k_ReaderClassic)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Canonical8k_ReaderCoherent(benchmark::State& state) {
  const std::string& path = Canonical8k();
  for (auto _ : state) {
    const coherent::TRecording recording = ReadCoherentRecording(path, {});
    benchmark::DoNotOptimize(recording.Real.data());
  }
  state.SetItemsProcessed(state.iterations() * kSeconds * 8000);
}
BENCHMARK(BM_Canonical8k_ReaderCoherent)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Canonical8k_ReaderStream(benchmark::State& state) {
  const std::string& path = Canonical8k();
  std::vector<float> block(std::size_t{1} << 16);
  for (auto _ : state) {
    TAudioReader reader(path, {});
    while (reader.Read(std::span<float>(block)) > 0) benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations() * kSeconds * 8000);
}
BENCHMARK(BM_Canonical8k_ReaderStream)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
