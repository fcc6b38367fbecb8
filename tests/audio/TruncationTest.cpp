// One rule for a recording that ends before its header says, in every
// format and every way in: what is there is read, exactly the samples the
// whole file starts with, and the shortfall counts what is missing, the same
// from a file as through a pipe, and for both receivers' input forms.

#include <gtest/gtest.h>

#include <algorithm>

#include "AudioTestFiles.h"
#include "audio/TSndfileSource.h"
#include "audio/ToClassic.h"
#include "audio/ToCoherent.h"

namespace {

constexpr std::size_t kLength = 40000;  // samples written: 5 s, several Ogg pages

struct TCutCase {
  const char* Name;   // file name, its extension telling the format
  int Format;         // SF_FORMAT_...
  double KeepShare;   // of the file's bytes kept
  bool Declared;      // the header says how many samples (Ogg: only its last page, so file and pipe just agree)
};

const TCutCase kCuts[] = {
    {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.6, true},
    {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.3, true},
    {"cut.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 0.6, true},
    {"cut.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_24, 0.5, true},
    {"cut.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0.6, true},
    {"cut.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, 0.7, true},
    {"cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.6, true},
    {"cut.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.6, false},
};

class CutFileTest : public AudioFilesTest, public ::testing::WithParamInterface<TCutCase> {};

TEST_P(CutFileTest, ReadsWhatIsThereAndCountsWhatIsMissing) {
  const TCutCase& c = GetParam();
  if (!SndfileReads(c.Format)) GTEST_SKIP() << "this libsndfile does not read " << c.Name;
  const std::string whole = WriteSound(c.Name, c.Format, 8000, 1, TestSignal(kLength));
  TAudioReader wholeReader(whole, {});
  const std::vector<float> all = ReadReal(wholeReader);
  ASSERT_EQ(all.size(), kLength);
  EXPECT_EQ(wholeReader.ShortfallNote(), "");

  TBytes bytes = FileBytes(whole);
  bytes.resize(static_cast<std::size_t>(c.KeepShare * static_cast<double>(bytes.size())) | 1);  // odd: a cut sample too
  const std::string cut = WriteBytes(std::string("cut_") + c.Name, bytes);

  TAudioReader fromFile(cut, {});
  const std::vector<float> got = ReadReal(fromFile);
  TPipeFeed feed(bytes);
  TAudioReader fromPipe(feed.ReadFd(), "pipe", {});
  const std::vector<float> piped = ReadReal(fromPipe);

  ASSERT_GT(got.size(), 0u);
  ASSERT_LT(got.size(), kLength);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin())) << "not the whole file's first samples";
  EXPECT_EQ(piped, got);
  EXPECT_EQ(fromPipe.ShortfallNote(), fromFile.ShortfallNote());
  for (const TAudioReader* reader : {&fromFile, &fromPipe}) {
    SCOPED_TRACE(reader == &fromFile ? "file" : "pipe");
    const TFrameSource::TShortfall& s = reader->Shortfall();
    if (!c.Declared) continue;
    EXPECT_EQ(s.Read, static_cast<std::int64_t>(got.size()));
    EXPECT_EQ(s.Promised, static_cast<std::int64_t>(kLength));
    EXPECT_EQ(s.Missing, static_cast<std::int64_t>(kLength - got.size()));
    const std::string note = reader->ShortfallNote();
    EXPECT_NE(note.find(std::to_string(s.Missing) + " of 40000 samples missing; the " + std::to_string(got.size()) +
                        " samples before are decoded"),
              std::string::npos)
        << note;
  }

  // Both receivers' input forms read it too, and pass the note on.
  const TClassicInput classic = ReadClassicRecording(cut, {});
  EXPECT_EQ(classic.Recording.SampleCount, static_cast<std::int32_t>(got.size()));
  EXPECT_EQ(classic.Shortfall, fromFile.ShortfallNote());
  TAudioReader forCoherent(cut, {});
  EXPECT_EQ(ReadCoherentRecording(forCoherent).Real, got);
  EXPECT_EQ(forCoherent.ShortfallNote(), fromFile.ShortfallNote());
}

INSTANTIATE_TEST_SUITE_P(Audio, CutFileTest, ::testing::ValuesIn(kCuts), [](const auto& info) {
  std::string name = info.param.Name;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
});

// Raw I/Q has no header: a file that ends inside a sample has that one
// sample missing, the whole ones before it read.
TEST_F(AudioFilesTest, RawFileCutInsideASample) {
  TBytes bytes = {0x00, 0x40, 0x00, 0xC0, 0x00, 0x20, 0x00, 0xE0, 0x00, 0x10};  // two ci16 samples and half of one
  TReadOptions options;
  options.SampleRate = 8000.0;
  TAudioReader file(WriteBytes("cut.cs16", bytes), options);
  const std::vector<std::complex<float>> want = {{0.5f, -0.5f}, {0.25f, -0.25f}};
  EXPECT_EQ(ReadComplex(file), want);
  EXPECT_EQ(file.ShortfallNote(), "truncated: 1 sample missing; the 2 samples before are decoded");

  options.RawType = "cs16";
  TPipeFeed feed(bytes);
  TAudioReader pipe(feed.ReadFd(), "pipe", options);
  EXPECT_EQ(ReadComplex(pipe), want);
  EXPECT_EQ(pipe.ShortfallNote(), file.ShortfallNote());
}

// A header written before the length was known (a recorder writing to a
// pipe) says 0xFFFFFFFF bytes: no promise, so nothing is missing.
TEST_F(AudioFilesTest, PlaceholderSizeIsNoPromise) {
  TBytes bytes = FileBytes(WriteSound("s.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, TestSignal(3000)));
  for (std::size_t at : {4u, 40u}) bytes[at] = bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0xFF;  // RIFF and data sizes
  TAudioReader file(WriteBytes("placeholder.wav", bytes), {});
  TPipeFeed feed(bytes);
  TAudioReader pipe(feed.ReadFd(), "pipe", {});
  for (TAudioReader* reader : {&file, &pipe}) {
    EXPECT_EQ(ReadReal(*reader).size(), 3000u);
    EXPECT_EQ(reader->ShortfallNote(), "");
  }
}

}  // namespace
