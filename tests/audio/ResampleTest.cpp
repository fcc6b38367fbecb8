// Resampling through libsoxr, and the classic receiver's 16-bit, 8000 Hz
// form of any real recording.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "AudioTestFiles.h"
#include "app/RecordingLoader.h"
#include "app/TDemodRun.h"
#include "audio/TResampler.h"
#include "audio/ToClassic.h"
#include "fourier/Fourier.h"
#include "synth/PskGenerator.h"

namespace {

// libsoxr's high-quality recipe: a tone inside the pass band comes out
// within 1e-6 of where it should be, within 1e-4 towards the band's edge
// (2900 Hz at 8000 Hz), away from the ends where the filter sees the
// recording start and stop. One output sample out of place costs 0.1 or more.
constexpr double kToneError = 1e-3;
constexpr double kEdgeSeconds = 0.02;

struct TRateCase {
  double In, Out;  // Hz
  double ToneHz;   // inside both pass bands; negative for the complex case's lower side
};

const TRateCase kRates[] = {
    {48000, 8000, 1000}, {44100, 8000, -1700}, {11025, 8000, 2900}, {8000, 48000, -1234}, {192000, 8000, 3000}};

// A tone through the resampler in uneven blocks: the right number of
// samples, each where the tone is at that time.
template <typename T>
void CheckTone(const TRateCase& c) {
  constexpr bool complex = !std::is_same_v<T, float>;
  const double seconds = 0.5;
  const auto inCount = static_cast<std::size_t>(c.In * seconds);
  auto tone = [&](double t) {
    const double phase = 2.0 * std::numbers::pi * c.ToneHz * t + 0.3;
    if constexpr (complex)
      return T(static_cast<float>(0.5 * std::cos(phase)), static_cast<float>(0.5 * std::sin(phase)));
    else
      return static_cast<float>(0.5 * std::cos(phase));
  };
  std::vector<T> in(inCount);
  for (std::size_t i = 0; i < inCount; ++i) in[i] = tone(static_cast<double>(i) / c.In);

  TResampler<T> resampler(c.In, c.Out);
  std::vector<T> out;
  std::size_t at = 0;
  for (std::size_t block : {std::size_t{1}, std::size_t{999}, std::size_t{4096}, inCount}) {
    const std::size_t n = std::min(block, inCount - at);
    const std::span<const T> got = resampler.Process(std::span<const T>(in.data() + at, n));
    out.insert(out.end(), got.begin(), got.end());
    at += n;
  }
  const std::span<const T> rest = resampler.Flush();
  out.insert(out.end(), rest.begin(), rest.end());

  EXPECT_NEAR(static_cast<double>(out.size()), seconds * c.Out, 1.0);
  double worst = 0.0;
  const auto edge = static_cast<std::size_t>(kEdgeSeconds * c.Out);
  for (std::size_t n = edge; n + edge < out.size(); ++n)
    worst = std::max(worst, static_cast<double>(std::abs(out[n] - tone(n / c.Out))));
  EXPECT_LT(worst, kToneError);
}

TEST(ResamplerTest, ToneKeepsItsTimeAndSize) {
  for (const TRateCase& c : kRates) {
    SCOPED_TRACE(std::to_string(c.In) + " -> " + std::to_string(c.Out));
    if (c.ToneHz > 0) CheckTone<float>(c);
    CheckTone<std::complex<float>>(c);
  }
  EXPECT_THROW(TResampler<float>(0.0, 8000.0), std::invalid_argument);
}

class ClassicInputTest : public AudioFilesTest {};

// A canonical recording gives exactly what the classic loader gives.
TEST_F(ClassicInputTest, CanonicalFileAsTheLoaderReadsIt) {
  const std::vector<float> signal = TestSignal(5000);
  std::vector<std::int16_t> samples(signal.size());
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(signal[i] * 32768.0f);
  const std::string path = Path("canonical.wav");
  WriteWav(path, samples);
  TRecording loaded;
  ASSERT_EQ(LoadRecording(path, loaded), TLoadOutcome::Accepted);
  const TClassicInput read = ReadClassicRecording(path, {});
  EXPECT_EQ(read.Recording.Samples, loaded.Samples);
  EXPECT_EQ(read.Recording.SampleCount, loaded.SampleCount);
  EXPECT_EQ(read.Clipped, 0);
}

// Scaling by 32768, rounding ties to even, clipping and counting the clipped.
TEST_F(ClassicInputTest, RoundsAndCountsTheClipped) {
  struct TCase {
    float In;
    std::int16_t Out;
  } cases[] = {
      {0.5f, 16384},
      {-3.0f / 65536.0f, -2},          // -1.5 rounds to the even -2
      {65533.0f / 65536.0f, 32766},    // 32766.5 rounds to the even 32766
      {65535.0f / 65536.0f, 32767},    // 32767.5 would round to 32768: clipped
      {-65537.0f / 65536.0f, -32768},  // -32768.5 rounds to the even -32768: not clipped
      {1.5f, 32767},                   // clipped
      {-1.5f, -32768},                 // clipped
  };
  std::vector<float> in;
  TSampleVector want;
  for (const TCase& c : cases) in.push_back(c.In), want.push_back(c.Out);
  const TClassicInput read =
      ReadClassicRecording(WriteSound("loud.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, 1, in), {});
  EXPECT_EQ(read.Recording.Samples, want);
  EXPECT_EQ(read.Recording.SampleCount, static_cast<std::int32_t>(want.size()));
  EXPECT_EQ(read.Clipped, 3);
}

// The classic receiver's digits of the 16-bit samples.
std::string ClassicDigits(const TRecording& recording) {
  class TQuietHost : public TRunHost {
    bool CarrierTrackingOn() override { return false; }
    void SetCarrierLamp(TColor) override {}
    void SetClockLamp(TColor) override {}
    void ClearResult() override {}
    void AppendResultLine(const std::string&) override {}
  } host;
  Fourier::FFTSize = 1024;
  TMainState state;
  state.Samples = recording.Samples;
  state.SampleCount = recording.SampleCount;
  state.SampleRate = 8000;
  TRunFields fields;
  fields.ModulIndex = 1;
  return RunDemodulation(state, fields, host, nullptr).Text;
}

// The same signal recorded at 48000 Hz and brought down to 8000 Hz decodes
// as it does when generated at 8000 Hz: the resampler keeps its time and
// shape. Only the band limit rounds the phase jumps a little, so a few
// symbols near the decision edges may differ.
TEST_F(ClassicInputTest, ResampledRecordingDecodesAsTheNativeOne) {
  constexpr double kMaxDifferentDigits = 0.01;  // of the digits decided
  TPskSettings settings;
  settings.Phases = 4;
  settings.SampleCount = 3 * 8000;
  settings.EsN0dB = 25.0;
  settings.Seed = 5;
  const TPskSignal native = GeneratePsk(settings);
  settings.SampleRate = 48000.0;
  settings.SampleCount = 3 * 48000;
  const TPskSignal high = GeneratePsk(settings);
  std::vector<float> samples(high.Samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(high.Samples[i]) / 32768.0f;

  const TClassicInput resampled =
      ReadClassicRecording(WriteSound("high.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, samples), {});
  EXPECT_EQ(resampled.Recording.SampleCount, static_cast<std::int32_t>(native.Samples.size()));
  EXPECT_EQ(resampled.Clipped, 0);

  const std::string want = ClassicDigits(TRecording{TSampleVector(native.Samples.begin(), native.Samples.end()),
                                                         static_cast<std::int32_t>(native.Samples.size())});
  const std::string got = ClassicDigits(resampled.Recording);
  ASSERT_EQ(got.size(), want.size());
  ASSERT_GT(want.size(), 500u);
  std::size_t different = 0;
  for (std::size_t i = 0; i < want.size(); ++i) different += got[i] != want[i];
  EXPECT_LE(static_cast<double>(different), kMaxDifferentDigits * static_cast<double>(want.size())) << different;
}

}  // namespace
