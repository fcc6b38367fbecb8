#include "ToCoherent.h"

#include <algorithm>
#include <complex>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "EAudioError.h"
#include "InputLimit.h"
#include "ReadAll.h"

namespace {

// A value that is no finite number (NaN, infinity) makes the file damaged,
// as for the classic receiver. Tested on the bits (an exponent of all ones),
// an integer reduction the compiler vectorises: a few ms for 30 minutes.
void CheckNumbers(const TAudioReader& reader, const float* x, std::size_t count) {
  constexpr std::uint32_t kExponent = 0x7f800000u;
  std::uint32_t any = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &x[i], sizeof bits);
    any |= (bits & kExponent) == kExponent;
  }
  if (any != 0) throw EAudioError(reader.Name(), "damaged (samples that are not numbers)");
}

}  // namespace

namespace {

// A fast I/Q recording through the front end, block by block: only the
// output (at most MaxSampleRate) is held, and one block of the input. What
// the survey reads is checked for numbers first: the spectrum of a NaN is
// no guide to a band.
TCoherentInput ReadThroughFrontEnd(TAudioReader& reader, const coherent::THints& hints) {
  constexpr std::size_t kBlock = std::size_t{1} << 16;       // samples read per step
  constexpr std::size_t kSurveyHead = std::size_t{1} << 21;  // samples a stream is surveyed on
  TCoherentInput input;
  std::vector<std::complex<float>> head;  // a stream's first stretch, surveyed, then decimated
  if (reader.CanReadAt()) {
    const auto length = static_cast<std::size_t>(std::max<std::int64_t>(reader.Info().Frames, 0));
    input.FrontEnd = PlanIqFrontEnd(
        reader.SampleRate(),
        [&reader](std::size_t first, std::span<std::complex<float>> out) {
          const std::size_t got = reader.ReadAt(static_cast<std::int64_t>(first), out);
          std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), std::complex<float>{});
          CheckNumbers(reader, reinterpret_cast<const float*>(out.data()), 2 * out.size());
        },
        length, hints);
  } else {
    head.resize(kSurveyHead);
    head.resize(reader.Read(std::span<std::complex<float>>(head)));
    CheckNumbers(reader, reinterpret_cast<const float*>(head.data()), 2 * head.size());
    input.FrontEnd = PlanIqFrontEnd(
        reader.SampleRate(),
        [&head](std::size_t first, std::span<std::complex<float>> out) {
          std::copy_n(head.begin() + static_cast<std::ptrdiff_t>(first), out.size(), out.begin());
        },
        head.size(), hints);
  }

  coherent::TRecording& recording = input.Recording;
  recording.Complex = true;
  recording.SampleRate = input.FrontEnd.OutputRate();
  if (const std::int64_t frames = reader.Info().Frames; frames >= 0)
    recording.Iq.reserve(static_cast<std::size_t>(frames / input.FrontEnd.Decimation) + 1024);
  // A stream that does not say its length is held up to the input limit.
  const std::size_t most = static_cast<std::size_t>(InputLimit()) / sizeof(coherent::TSample);
  TIqDecimator decimator(input.FrontEnd);
  const auto append = [&](std::span<const std::complex<float>> out) {
    CheckNumbers(reader, reinterpret_cast<const float*>(out.data()), 2 * out.size());
    if (recording.Iq.size() + out.size() > most) throw EAudioError(reader.Name(), BeyondLimitText(InputLimit()));
    recording.Iq.insert(recording.Iq.end(), out.begin(), out.end());
  };
  input.InputSamples = static_cast<std::int64_t>(head.size());
  append(decimator.Process(head));
  head = {};
  std::vector<std::complex<float>> block(kBlock);
  for (std::size_t got; (got = reader.Read(std::span<std::complex<float>>(block))) > 0;) {
    input.InputSamples += static_cast<std::int64_t>(got);
    append(decimator.Process({block.data(), got}));
  }
  append(decimator.Flush());
  return input;
}

}  // namespace

TCoherentInput ReadCoherentInput(TAudioReader& reader, const coherent::THints& hints) {
  if (reader.Complex() && reader.SampleRate() > MaxSampleRate) return ReadThroughFrontEnd(reader, hints);
  TCoherentInput input;
  coherent::TRecording& recording = input.Recording;
  recording.SampleRate = reader.SampleRate();
  recording.Complex = reader.Complex();
  if (reader.Complex()) {
    ReadAll(reader, recording.Iq);
    CheckNumbers(reader, reinterpret_cast<const float*>(recording.Iq.data()), 2 * recording.Iq.size());
  } else {
    ReadAll(reader, recording.Real);
    CheckNumbers(reader, recording.Real.data(), recording.Real.size());
  }
  input.FrontEnd.InputRate = recording.SampleRate;
  input.InputSamples = static_cast<std::int64_t>(recording.Size());
  return input;
}

coherent::TRecording ReadCoherentRecording(TAudioReader& reader) { return ReadCoherentInput(reader, {}).Recording; }

coherent::TRecording ReadCoherentRecording(const std::string& path, const TReadOptions& options) {
  TAudioReader reader(path, options);
  return ReadCoherentRecording(reader);
}
