// A whole demodulation run over fuzzed fields and samples: it either ends
// with one of the three floating-point messages (or a field that is no
// number), or yields only digits 0..M-1, one per decided symbol, and never
// crashes, reads out of bounds or throws anything else.
//
// Input: the three field texts, the modulation, carrier tracking, whether
// the window's displays are drawn, the length in blocks, then either a PSK
// signal described by the input (to reach the locked states) or the input's
// bytes as raw samples, repeated to the length.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/FloatText.h"
#include "app/TDemodRun.h"
#include "dsp/EMathError.h"

namespace {

class TFuzzHost : public TRunHost {
 public:
  explicit TFuzzHost(bool tracking) : Tracking_(tracking) {}
  bool CarrierTrackingOn() override { return Tracking_; }
  void SetCarrierLamp(TColor colour) override { CheckLamp(colour); }
  void SetClockLamp(TColor colour) override { CheckLamp(colour); }
  void ClearResult() override {}
  void AppendResultLine(const std::string&) override {}
  void SetProgress(int position) override {
    if (position < 0 || position > 100) __builtin_trap();
  }

 private:
  static void CheckLamp(TColor colour) {
    if (colour != clRed && colour != clGray) __builtin_trap();
  }
  bool Tracking_;
};

// A field's text: mostly a number in the range where the receiver works,
// sometimes any double, sometimes any text.
std::string FieldText(FuzzedDataProvider& input, double low, double high) {
  char text[64];
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
    case 1:
      std::snprintf(text, sizeof text, "%.6g", input.ConsumeFloatingPointInRange(low, high));
      return text;
    case 2:
      std::snprintf(text, sizeof text, "%.17g", input.ConsumeFloatingPoint<double>());
      return text;
    default:
      return input.ConsumeRandomLengthString(24);
  }
}

// The window's two bitmaps and the run's displays with their FFT tables,
// made once for the whole fuzzing process.
struct TWindowDisplays {
  int BlockLength = (Fourier::FFTSize = 1024);  // before the displays, which need it
  TBitmap SpectrumImage{400, 200};
  TBitmap Vec{200, 200};
  TRunDisplays Displays{SpectrumImage, Vec};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TWindowDisplays window;
  FuzzedDataProvider input(data, size);
  TRunFields fields;
  fields.Freq = FieldText(input, 0.0, 4000.0);
  fields.Rate = FieldText(input, 0.0, 1000.0);
  fields.Band = FieldText(input, 0.0, 4000.0);
  fields.ModulIndex = input.ConsumeIntegralInRange(0, 2);
  const bool tracking = input.ConsumeBool();
  const bool show = input.ConsumeBool();
  const int blocks = input.ConsumeIntegralInRange(0, 6);
  const bool synthetic = input.ConsumeBool();

  TMainState state;
  state.SampleRate = 8000;
  state.SampleCount = blocks * 1024 + input.ConsumeIntegralInRange(0, 1100);
  state.Samples.resize(static_cast<std::size_t>(state.SampleCount));
  if (synthetic) {
    // A PSK signal: amplitude, carrier, samples per symbol, then one phase
    // code per symbol from the rest of the input.
    const double amplitude = input.ConsumeFloatingPointInRange(0.0, 32767.0);
    const double carrier = input.ConsumeFloatingPointInRange(0.0, 4000.0);
    const int perSymbol = input.ConsumeIntegralInRange(2, 400);
    const int phases = 2 << input.ConsumeIntegralInRange(0, 2);
    const std::string codes = input.ConsumeRemainingBytesAsString();
    for (std::int32_t t = 0; t < state.SampleCount; ++t) {
      const std::size_t symbol = static_cast<std::size_t>(t / perSymbol);
      const int code = codes.empty() ? 0 : static_cast<unsigned char>(codes[symbol % codes.size()]) % phases;
      const double angle = 2.0 * M_PI * (carrier * t / 8000.0 + static_cast<double>(code) / phases);
      state.Samples[static_cast<std::size_t>(t)] = static_cast<std::int16_t>(std::lrint(amplitude * std::cos(angle)));
    }
  } else {
    const std::string raw = input.ConsumeRemainingBytesAsString();
    const std::size_t count = raw.size() / 2;
    for (std::int32_t t = 0; t < state.SampleCount; ++t) {
      std::int16_t sample = 0;
      if (count > 0) std::memcpy(&sample, raw.data() + 2 * (static_cast<std::size_t>(t) % count), 2);
      state.Samples[static_cast<std::size_t>(t)] = sample;
    }
  }

  TFuzzHost host(tracking);
  try {
    const TRunResult result = RunDemodulation(state, fields, host, show ? &window.Displays : nullptr);
    if (result.Text.size() != static_cast<std::size_t>(result.Strobes)) __builtin_trap();
    const char last = static_cast<char>('0' + (2 << fields.ModulIndex) - 1);
    for (char digit : result.Text)
      if (digit < '0' || digit > last) __builtin_trap();
  } catch (const EConvertError&) {
  } catch (const EMathError& error) {
    const std::string message = error.what();
    if (message != "Invalid floating point operation" && message != "Floating point division by zero" &&
        message != "Floating point overflow")
      __builtin_trap();
  }
  return 0;
}
