// The coherent receiver over fuzzed recordings and hints: it either refuses
// the hints with std::invalid_argument, says it found no signal (and then
// gives no digits), or gives one digit 0..M-1 per decided symbol with finite
// points and an estimate in range. It never crashes, hangs, reads out of
// bounds or throws anything else.
//
// Input: the sample rate, real or I/Q, which hints are given and their
// values, then either a PSK signal described by the input (so the searches
// and the tracking loops are reached) or the input's bytes as raw samples.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "coherent/CoherentReceiver.h"
#include "synth/PskGenerator.h"

namespace {

constexpr std::size_t kMaxSamples = 1 << 15;  // keeps one run short

coherent::THints FuzzedHints(FuzzedDataProvider& input, double sampleRate) {
  coherent::THints hints;
  if (input.ConsumeBool()) hints.CarrierHz = input.ConsumeFloatingPointInRange(-sampleRate, sampleRate);
  if (input.ConsumeBool()) hints.SymbolRate = input.ConsumeFloatingPointInRange(-10.0, sampleRate);
  if (input.ConsumeBool()) hints.Phases = input.PickValueInArray({2, 4, 8, 3, 0});
  if (input.ConsumeBool())
    hints.Pulse = input.ConsumeBool() ? coherent::TPulse::Rect : coherent::TPulse::RootRaisedCosine;
  if (input.ConsumeBool()) hints.Rolloff = input.ConsumeFloatingPointInRange(-0.5, 1.5);
  return hints;
}

// A PSK recording whose parameters come from the input; false when the
// generator refuses them.
bool MakeSignal(FuzzedDataProvider& input, coherent::TRecording& recording) {
  TPskSettings s;
  s.SampleRate = recording.SampleRate;
  s.Iq = recording.Complex;
  s.Phases = input.PickValueInArray({2, 4, 8});
  s.SymbolRate = input.ConsumeFloatingPointInRange(20.0, recording.SampleRate / 3);
  s.CarrierHz = input.ConsumeFloatingPointInRange(s.Iq ? -recording.SampleRate / 4 : 0.0, recording.SampleRate / 2);
  s.Pulse = input.ConsumeBool() ? TGenPulse::RootRaisedCosine : TGenPulse::Rect;
  s.Rolloff = input.ConsumeFloatingPointInRange(0.1, 1.0);
  s.InitialPhaseDeg = input.ConsumeFloatingPointInRange(0.0, 360.0);
  s.ClockOffsetPpm = input.ConsumeFloatingPointInRange(-200.0, 200.0);
  s.EsN0dB = input.ConsumeFloatingPointInRange(-5.0, 40.0);
  s.Seed = input.ConsumeIntegral<std::uint32_t>();
  s.SampleCount = input.ConsumeIntegralInRange<std::int64_t>(0, kMaxSamples);
  try {
    TPskWave wave = GeneratePskWave(s);
    recording.Real = std::move(wave.Real);
    recording.Iq = std::move(wave.Complex);
  } catch (const std::invalid_argument&) {
    return false;
  }
  return true;
}

void RawSamples(FuzzedDataProvider& input, coherent::TRecording& recording) {
  while (input.remaining_bytes() >= 2 && recording.Size() < kMaxSamples) {
    const float a = static_cast<float>(input.ConsumeIntegral<std::int16_t>());
    if (recording.Complex) {
      const float b = static_cast<float>(input.ConsumeIntegral<std::int16_t>());
      recording.Iq.emplace_back(a, b);
    } else {
      recording.Real.push_back(a);
    }
  }
}

void CheckResult(const coherent::TCoherentResult& r, const coherent::TDemodOptions& options) {
  if (!r.Estimate.Found) {
    if (!r.Digits.empty()) __builtin_trap();
    return;
  }
  const int m = r.Estimate.Params.Phases;
  if (m != 2 && m != 4 && m != 8) __builtin_trap();
  if (!(r.Estimate.Params.SymbolRate > 0.0) || !std::isfinite(r.Estimate.Params.CarrierHz)) __builtin_trap();
  if (!(r.Estimate.Confidence >= 0.0 && r.Estimate.Confidence <= 1.0)) __builtin_trap();
  for (char d : r.Digits)
    if (d < '0' || d >= '0' + m) __builtin_trap();
  if (options.KeepSymbols) {
    if (r.Symbols.size() != r.Digits.size()) __builtin_trap();
    for (const coherent::TSymbol& s : r.Symbols)
      if (!std::isfinite(s.I) || !std::isfinite(s.Q) || s.Digit != r.Digits[&s - r.Symbols.data()]) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  coherent::TRecording recording;
  recording.SampleRate = input.PickValueInArray({8000.0, 4000.0, 11025.0, 48000.0, 3999.0});
  recording.Complex = input.ConsumeBool();
  const coherent::THints hints = FuzzedHints(input, recording.SampleRate);
  coherent::TDemodOptions options;
  options.Differential = input.ConsumeBool();
  options.KeepSymbols = input.ConsumeBool();
  if (input.ConsumeBool()) {
    if (recording.SampleRate < 4000.0 || !MakeSignal(input, recording)) return 0;
  } else {
    RawSamples(input, recording);
  }
  try {
    CheckResult(coherent::Receive(recording, hints, options), options);
  } catch (const std::invalid_argument&) {
    // a hint or a rate out of range: refused, as documented
  }
  return 0;
}
