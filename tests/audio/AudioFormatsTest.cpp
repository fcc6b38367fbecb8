// Every format and channel layout the reader takes gives back the samples
// written: exactly for the lossless formats, within the codec's error for
// the lossy ones; and what the file is, in words.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "AudioTestFiles.h"
#include "audio/TSndfileSource.h"
#include "audio/ToCoherent.h"

namespace {

constexpr std::size_t kLength = 12000;  // samples of the test signal
// The lossy codecs at their best quality keep this test signal 15 to 35 dB
// above their error (measured: Vorbis, Opus, MP3 at 8 to 48 kHz). A wrong
// scale, a lost or shifted stretch, a swapped channel gives 0 dB or less.
constexpr double kLossyMinSnrDb = 12.0;
// 8-bit PCM keeps the top 8 of the 16 bits.
constexpr float kEightBitError = 1.0f / 128.0f;

struct TFormatCase {
  const char* Name;         // file name, its extension telling the format
  int Format;               // SF_FORMAT_...
  int Rate;                 // Hz
  int Channels;             // 1: the signal; 2: the signal and its reverse, read as their mean
  float MaxError;           // per sample, full scale 1.0; < 0: lossy, judged by kLossyMinSnrDb
  const char* Description;  // TRecordingInfo::Describe()
};

const TFormatCase kFormats[] = {
    {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 0.0f, "WAV, mono, 8000 Hz, 16-bit"},
    {"pcm8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 1, kEightBitError, "WAV, mono, 11025 Hz, 8-bit"},
    {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 22050, 1, 0.0f, "WAV, mono, 22050 Hz, 24-bit"},
    {"pcm32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 96000, 2, 0.0f, "WAV, stereo, 96000 Hz, 32-bit"},
    {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 192000, 1, 0.0f, "WAV, mono, 192000 Hz, 32-bit float"},
    {"double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 4000, 1, 0.0f, "WAV, mono, 4000 Hz, 64-bit float"},
    {"extensible.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 44100, 2, 0.0f, "WAV, stereo, 44100 Hz, 16-bit"},
    {"big.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 48000, 1, 0.0f, "RF64, mono, 48000 Hz, 16-bit"},
    {"take.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, 0.0f, "FLAC, mono, 48000 Hz, 16-bit"},
    {"take24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 44100, 2, 0.0f, "FLAC, stereo, 44100 Hz, 24-bit"},
    {"take.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 16000, 1, 0.0f, "AIFF, mono, 16000 Hz, 16-bit"},
    {"take.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 8000, 2, 0.0f, "W64, stereo, 8000 Hz, 16-bit"},
    {"take.au", SF_FORMAT_AU | SF_FORMAT_PCM_24, 32000, 1, 0.0f, "AU, mono, 32000 Hz, 24-bit"},
    {"take.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 48000, 1, 0.0f, "CAF, mono, 48000 Hz, 16-bit"},
    {"take.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, -1.0f, "Ogg, mono, 44100 Hz, Vorbis"},
    {"take.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1, -1.0f, "Ogg, mono, 48000 Hz, Opus"},
    {"take.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, -1.0f, "MP3, mono, 44100 Hz, Layer III"},
};

class FormatTest : public AudioFilesTest, public ::testing::WithParamInterface<TFormatCase> {};

double SnrDb(const std::vector<float>& want, const std::vector<float>& got) {
  double signal = 0.0, error = 0.0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    signal += static_cast<double>(want[i]) * want[i];
    error += (static_cast<double>(got[i]) - want[i]) * (static_cast<double>(got[i]) - want[i]);
  }
  return 10.0 * std::log10(signal / error);
}

TEST_P(FormatTest, ReadsBackTheSamplesWritten) {
  const TFormatCase& c = GetParam();
  if (!SndfileReads(c.Format)) GTEST_SKIP() << "this libsndfile does not read " << c.Name;
  const std::vector<float> signal = TestSignal(kLength);
  const std::vector<float> reversed(signal.rbegin(), signal.rend());
  std::vector<float> want = signal;
  if (c.Channels == 2)
    for (std::size_t i = 0; i < want.size(); ++i) want[i] = 0.5f * (signal[i] + reversed[i]);

  const std::string path =
      WriteSound(c.Name, c.Format, c.Rate, c.Channels, c.Channels == 1 ? signal : Interleave({signal, reversed}));
  TAudioReader reader(path, {});
  EXPECT_EQ(reader.Info().Describe(), c.Description);
  EXPECT_EQ(reader.Info().Frames, static_cast<std::int64_t>(kLength));
  EXPECT_FALSE(reader.Complex());
  const std::vector<float> got = ReadReal(reader);
  ASSERT_EQ(got.size(), want.size());
  if (c.MaxError < 0.0f) {
    EXPECT_GT(SnrDb(want, got), kLossyMinSnrDb);
    return;
  }
  float worst = 0.0f;
  for (std::size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::abs(got[i] - want[i]));
  EXPECT_LE(worst, c.MaxError);
}

// Through a pipe every format reads as from its file: the same samples and
// the same description, whether the decoder reads front to back or seeks.
TEST_P(FormatTest, ReadsFromAPipeAsFromItsFile) {
  const TFormatCase& c = GetParam();
  if (!SndfileReads(c.Format)) GTEST_SKIP() << "this libsndfile does not read " << c.Name;
  const std::vector<float> signal = TestSignal(kLength);
  const std::vector<float> reversed(signal.rbegin(), signal.rend());
  const std::string path =
      WriteSound(c.Name, c.Format, c.Rate, c.Channels, c.Channels == 1 ? signal : Interleave({signal, reversed}));
  TAudioReader file(path, {});
  TPipeFeed feed(FileBytes(path));
  TAudioReader pipe(feed.ReadFd(), path, {});
  EXPECT_EQ(pipe.Info().Describe(), file.Info().Describe());
  EXPECT_EQ(ReadReal(pipe), ReadReal(file));
  EXPECT_EQ(pipe.ShortfallNote(), "");
}

INSTANTIATE_TEST_SUITE_P(Audio, FormatTest, ::testing::ValuesIn(kFormats), [](const auto& info) {
  std::string name = info.param.Name;
  for (char& ch : name)
    if (ch == '.') ch = '_';
  return name;
});

// Channel layouts: which samples each choice of channel gives.
class ChannelTest : public AudioFilesTest {};

TEST_F(ChannelTest, MonoMeanPickAndIq) {
  const std::vector<float> a = TestSignal(3000);
  const std::vector<float> b(a.rbegin(), a.rend());
  std::vector<float> c(a.size()), mean(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    c[i] = -a[i];
    mean[i] = 0.5f * (a[i] + b[i]);
  }
  const std::string mono = WriteSound("mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, a);
  const std::string stereo = WriteSound("stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2, Interleave({a, b}));
  const std::string three = WriteSound("three.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 8000, 3, Interleave({a, b, c}));
  struct TCase {
    std::string Path;
    int Channel;
    const std::vector<float>& Want;
  } cases[] = {{mono, 0, a},   {mono, 1, a},  {stereo, 0, mean}, {stereo, 1, a},
               {stereo, 2, b}, {three, 2, b}, {three, 3, c}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Path + " channel " + std::to_string(k.Channel));
    TReadOptions options;
    options.Channel = k.Channel;
    TAudioReader reader(k.Path, options);
    EXPECT_EQ(ReadReal(reader), k.Want);
  }

  TReadOptions iq;
  iq.Iq = true;
  TAudioReader reader(stereo, iq);
  ASSERT_TRUE(reader.Complex());
  const std::vector<std::complex<float>> got = ReadComplex(reader);
  ASSERT_EQ(got.size(), a.size());
  for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(got[i], std::complex<float>(a[i], b[i])) << i;
}

// A WAV as editors write it: a list chunk of odd length (with its pad byte)
// between the format and the data, and a tag chunk after the data.
TEST_F(ChannelTest, WavWithChunksAroundTheData) {
  const std::vector<float> signal = TestSignal(1001);
  TBytes b;
  auto text = [&b](const char* s) { b.insert(b.end(), s, s + 4); };
  auto word = [&b](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  const std::uint32_t dataBytes = 2 * static_cast<std::uint32_t>(signal.size());
  text("RIFF");
  word(4 + 24 + 8 + 13 + 1 + 8 + dataBytes + 8 + 6, 4);
  text("WAVE");
  text("fmt ");
  word(16, 4), word(1, 2), word(1, 2), word(8000, 4), word(16000, 4), word(2, 2), word(16, 2);
  text("LIST");
  word(13, 4);
  text("INFO"), text("ICMT"), word(1, 4), b.push_back('x'), b.push_back(0);  // 13 bytes, then the pad byte
  text("data");
  word(dataBytes, 4);
  for (float v : signal) word(static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32768.0f)), 2);
  text("id3 ");
  word(6, 4);
  b.insert(b.end(), {'I', 'D', '3', 3, 0, 0});
  TAudioReader reader(WriteBytes("chunks.wav", b), {});
  EXPECT_EQ(reader.Info().Describe(), "WAV, mono, 8000 Hz, 16-bit");
  EXPECT_TRUE(reader.ExactInt16());
  EXPECT_EQ(ReadReal(reader), signal);
}

// Standard input and pipes: a WAV through libsndfile, raw I/Q by its type.
TEST_F(ChannelTest, ReadsFromAPipe) {
  const std::vector<float> signal = TestSignal(20000);  // more than a pipe's buffer
  const TBytes wav = FileBytes(WriteSound("pipe.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, signal));
  TBytes cf32(signal.size() * 4);
  std::memcpy(cf32.data(), signal.data(), cf32.size());  // little-endian machines: the floats as stored
  struct TCase {
    const char* Name;
    const TBytes& Bytes;
    std::string RawType;
  } cases[] = {{"wav", wav, ""}, {"cf32", cf32, "cf32"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
      for (std::size_t done = 0; done < c.Bytes.size();) {
        const ssize_t n = ::write(fds[1], c.Bytes.data() + done, c.Bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::close(fds[1]);
    });
    TReadOptions options;
    options.RawType = c.RawType;
    options.SampleRate = 48000.0;
    std::vector<float> got;
    if (c.RawType.empty()) {
      TAudioReader reader(fds[0], "pipe", options);
      got = ReadReal(reader);
    } else {
      TAudioReader reader(fds[0], "pipe", options);
      EXPECT_EQ(reader.Info().Frames, -1);
      for (std::complex<float> z : ReadComplex(reader)) got.insert(got.end(), {z.real(), z.imag()});
    }
    writer.join();
    ::close(fds[0]);
    EXPECT_EQ(got, signal);
  }
}

// The coherent receiver's form: the whole recording at its own rate, real
// or complex, whether the length is known up front or not (a pipe longer
// than the first allocation).
TEST_F(ChannelTest, CoherentFormHoldsTheWholeRecording) {
  const std::vector<float> a = TestSignal(150000);
  const std::vector<float> b(a.rbegin(), a.rend());
  const std::string stereo = WriteSound("stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 2, Interleave({a, b}));

  TReadOptions real;
  real.Channel = 2;
  const coherent::TRecording picked = ReadCoherentRecording(stereo, real);
  EXPECT_FALSE(picked.Complex);
  EXPECT_EQ(picked.SampleRate, 22050.0);
  EXPECT_EQ(picked.Real, b);
  EXPECT_TRUE(picked.Iq.empty());

  TReadOptions iq;
  iq.Iq = true;
  std::vector<std::complex<float>> want(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) want[i] = {a[i], b[i]};
  const coherent::TRecording complex = ReadCoherentRecording(stereo, iq);
  EXPECT_TRUE(complex.Complex);
  EXPECT_EQ(complex.Iq, want);

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::thread writer([&] {
    const auto* bytes = reinterpret_cast<const unsigned char*>(want.data());
    const std::size_t size = want.size() * sizeof want[0];  // cf32: the floats as stored on little-endian machines
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = ::write(fds[1], bytes + done, size - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
  });
  TReadOptions raw;
  raw.RawType = "cf32";
  raw.SampleRate = 96000.0;
  TAudioReader reader(fds[0], "pipe", raw);
  const coherent::TRecording piped = ReadCoherentRecording(reader);
  writer.join();
  ::close(fds[0]);
  EXPECT_EQ(piped.SampleRate, 96000.0);
  EXPECT_EQ(piped.Iq, want);
}

}  // namespace
