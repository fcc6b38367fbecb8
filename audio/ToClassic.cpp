/*
 * Turns a reader's samples into 16-bit ones at 8000 Hz by one of two paths. A recording already at
 * that rate and exact in 16 bits is read straight into the result; others go block by block as
 * floats, through the resampler where the rate differs, and then through Append. Both paths meet
 * in a last count check, because the result keeps its length in 32 bits.
 */
#include "ToClassic.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "EAudioError.h"
#include "InputLimit.h"
#include "ReadAll.h"
#include "TResampler.h"

namespace {

constexpr std::int64_t kMaxSamples = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kBlock = std::size_t{1} << 16;  // samples read per step

// Scales, rounds and clips samples onto the end of out, counting the clipped.
// Returns false at a sample that is not a number.
bool Append(std::span<const float> samples, TSampleVector& out, std::int64_t& clipped) {
  const std::size_t start = out.size();
  out.resize(start + samples.size());
  std::int16_t* to = out.data() + start;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float v = samples[i] * 32768.0f;
    // 32767.5 would round to the even 32768, which 16 bits cannot hold, so it clips; -32768.5
    // rounds to -32768 and fits, so it is not counted. A sample of 1.0 clips to 32767, while -1.0
    // is kept as it is.
    if (v >= 32767.5f) {
      to[i] = 32767;
      ++clipped;
    } else if (v < -32768.5f) {
      to[i] = -32768;
      ++clipped;
    } else if (v == v) {
      to[i] = static_cast<std::int16_t>(std::nearbyint(v));
    } else {
      // NaN fails both comparisons above and is unequal to itself, so only NaN gets here; out is
      // left partly filled and the caller gives up on it.
      return false;
    }
  }
  return true;
}

void CheckCount(const TAudioReader& reader, std::size_t count) {
  if (static_cast<std::int64_t>(count) > kMaxSamples)
    throw EAudioError(reader.Name(), "too long for the classic receiver (more than " + std::to_string(kMaxSamples) +
                                         " samples at 8000 Hz)");
}

}  // namespace

TClassicInput ReadClassicRecording(TAudioReader& reader) {
  if (reader.Complex()) throw EAudioError(reader.Name(), "I/Q data, which needs the coherent receiver; this one takes real recordings only");
  TClassicInput result;
  TSampleVector& samples = result.Recording.Samples;
  const bool resample = reader.SampleRate() != ClassicSampleRate;

  if (!resample && reader.ExactInt16()) {
    if (reader.Info().Frames > kMaxSamples) CheckCount(reader, static_cast<std::size_t>(reader.Info().Frames));
    ReadAll(reader, samples);
  } else {
    const std::int64_t frames = reader.Info().Frames;
    // 441000 frames at 44100 Hz reserve 80000 + 16 samples; a negative count means the length is
    // unknown.
    if (frames >= 0)
      samples.reserve(
          static_cast<std::size_t>(std::ceil(static_cast<double>(frames) * ClassicSampleRate / reader.SampleRate())) +
          16);
    std::unique_ptr<TResampler<float>> resampler;
    if (resample) resampler = std::make_unique<TResampler<float>>(reader.SampleRate(), ClassicSampleRate);
    std::vector<float> block(kBlock);
    bool numbers = true;
    // A stream that does not say its length is held up to the input limit.
    const std::size_t most =
        frames >= 0 ? samples.max_size() : static_cast<std::size_t>(InputLimit()) / sizeof(std::int16_t);
    for (std::size_t got; numbers && (got = reader.Read(std::span<float>(block.data(), block.size()))) > 0;) {
      const std::span<const float> in(block.data(), got);
      numbers = Append(resampler ? resampler->Process(in) : in, samples, result.Clipped);
      // Checked after each block, so an overlong input is stopped early instead of being held
      // whole first.
      CheckCount(reader, samples.size());
      if (samples.size() > most) throw EAudioError(reader.Name(), BeyondLimitText(InputLimit()));
    }
    // The resampler may still hold the signal's tail when the input ends; without the flush those
    // last samples would be lost.
    if (numbers && resampler) numbers = Append(resampler->Flush(), samples, result.Clipped);
    if (!numbers) throw EAudioError(reader.Name(), "damaged (samples that are not numbers)");
  }
  CheckCount(reader, samples.size());
  result.Recording.SampleCount = static_cast<std::int32_t>(samples.size());
  result.Shortfall = reader.ShortfallNote();
  return result;
}

TClassicInput ReadClassicRecording(const std::string& path, const TReadOptions& options) {
  TAudioReader reader(path, options);
  return ReadClassicRecording(reader);
}
