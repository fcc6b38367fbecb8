// The framing stage's speed, in symbols per second (items_per_second): a
// decoder fed a long line of digits in the receivers' one-call form. Two
// kinds of digits: random ones, as noise gives between bursts (flags and
// aborts everywhere, every candidate checked), and a stream packed with
// AX.25 frames. The target is 100 M symbols/s, so that framing never shows
// in a run's time.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "frames/Ax25Frame.h"
#include "frames/DigitEncoder.h"
#include "frames/HdlcFramer.h"
#include "frames/TFrameDecoder.h"

namespace {

using namespace frames;

constexpr std::size_t kSymbols = 1 << 22;

std::string RandomDigits(int phases) {
  std::mt19937_64 random(1);
  std::string digits(kSymbols, '0');
  for (char& c : digits) c = static_cast<char>('0' + random() % static_cast<unsigned>(phases));
  return digits;
}

// AX.25 frames of 100 random information bytes, four flags apart.
std::string FrameDigits(const TFrameSettings& s) {
  std::mt19937_64 random(2);
  std::vector<std::uint8_t> bits;
  const std::size_t wanted = kSymbols * static_cast<std::size_t>(BitsPerSymbol(s.Phases));
  while (bits.size() < wanted) {
    TAx25Frame f;
    f.Destination = {"CQ", 0, true};
    f.Source = {"N0CALL", 1, false};
    f.Pid = 0xF0;
    f.Info.resize(100);
    for (auto& b : f.Info) b = static_cast<std::uint8_t>(random());
    const auto bytes = Ax25Bytes(f);
    AppendFlags(4, bits);
    AppendStuffedFrame(bytes.data(), bytes.size(), bits);
  }
  bits.resize(wanted);
  return EncodeDigits(bits, s.Phases, s.Mapping, s.Line);
}

void Run(benchmark::State& state, const TFrameSettings& s, const std::string& digits) {
  std::size_t frames = 0;
  for (auto _ : state) {
    TFrameDecoder decoder(s);
    decoder.Push(digits);
    frames = decoder.Frames().size();
    benchmark::DoNotOptimize(frames);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * digits.size()));
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["rotations"] = static_cast<double>(RotationsToTry(s).size());
}

TFrameSettings Settings(int phases, const char* line, TFraming framing = TFraming::Ax25) {
  return {phases, TBitMapping::Gray, ParseLineCodes(line), framing};
}

void BM_Noise(benchmark::State& state, int phases, const char* line) {
  static std::string digits[9];
  if (digits[phases].empty()) digits[phases] = RandomDigits(phases);
  Run(state, Settings(phases, line), digits[phases]);
}

void BM_Frames(benchmark::State& state, int phases, const char* line) {
  const TFrameSettings s = Settings(phases, line);
  Run(state, s, FrameDigits(s));
}

void BM_Psk31(benchmark::State& state) {
  std::string text;
  while (text.size() < kSymbols / 8) text += "The quick brown fox jumps over the lazy dog 0123456789. ";
  Run(state, Settings(2, "diff", TFraming::Psk31), Psk31Digits(text, 64, 64));
}

}  // namespace

BENCHMARK_CAPTURE(BM_Noise, bpsk_g3ruh_nrzi, 2, "g3ruh,nrzi")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frames, bpsk_g3ruh_nrzi, 2, "g3ruh,nrzi")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Noise, bpsk_none, 2, "none")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Noise, qpsk_g3ruh_nrzi, 4, "g3ruh,nrzi")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frames, qpsk_g3ruh_nrzi, 4, "g3ruh,nrzi")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Noise, 8psk_g3ruh_nrzi, 8, "g3ruh,nrzi")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Psk31)->Unit(benchmark::kMillisecond);
