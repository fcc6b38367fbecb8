#include "app/RecordingLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using TBytes = std::vector<unsigned char>;

void PutWord(TBytes& b, std::size_t at, std::uint32_t v, int width) {
  for (int i = 0; i < width; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

struct THeaderFields {
  std::uint32_t FormatTag = 1;
  std::uint32_t Channels = 1;
  std::uint32_t SampleRate = 8000;
  std::uint32_t ByteRate = 16000;
  std::uint32_t DataSize = 0;  // not examined by the loader
};

// A canonical header followed by the samples, little-endian, then extra bytes.
TBytes Wav(const THeaderFields& f, const std::vector<std::int16_t>& samples, std::size_t extraBytes = 0) {
  TBytes b(44, 0);
  std::copy_n("RIFF", 4, b.begin());
  std::copy_n("WAVEfmt ", 8, b.begin() + 8);
  PutWord(b, 16, 16, 4);
  PutWord(b, 20, f.FormatTag, 2);
  PutWord(b, 22, f.Channels, 2);
  PutWord(b, 24, f.SampleRate, 4);
  PutWord(b, 28, f.ByteRate, 4);
  PutWord(b, 32, 2, 2);
  PutWord(b, 34, 16, 2);
  std::copy_n("data", 4, b.begin() + 36);
  PutWord(b, 40, f.DataSize, 4);
  for (std::int16_t s : samples) {
    b.push_back(static_cast<unsigned char>(static_cast<std::uint16_t>(s) & 0xFF));
    b.push_back(static_cast<unsigned char>(static_cast<std::uint16_t>(s) >> 8));
  }
  b.insert(b.end(), extraBytes, 0x5A);
  return b;
}

TBytes Truncated(TBytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("korvane_loader_" + std::to_string(::getpid()));
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  std::string Write(const std::string& name, const TBytes& bytes) {
    const fs::path path = Dir / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  // A recording already held, which refusals must leave alone.
  static TRecording Held() { return TRecording{{7, 8, 9}, 3}; }

  fs::path Dir;
};

TEST_F(LoaderTest, AcceptedFileGivesItsSamplesFromTheFileSize) {
  const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 0x1234};
  struct TCase {
    const char* Name;
    TBytes Bytes;
  } cases[] = {
      {"exact", Wav({}, samples)},
      {"trailing odd byte", Wav({}, samples, 1)},
      {"data size says fewer", Wav({.DataSize = 2}, samples)},
      {"data size says more", Wav({.DataSize = 0xFFFFFFFF}, samples)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecording rec = Held();
    ASSERT_EQ(LoadRecording(Write("a.wav", c.Bytes), rec), TLoadOutcome::Accepted);
    EXPECT_EQ(rec.SampleCount, 6);
    EXPECT_EQ(rec.Samples, samples);

    TRecording fromMemory = Held();
    ASSERT_EQ(DecodeRecording(c.Bytes.data(), c.Bytes.size(), fromMemory), TLoadOutcome::Accepted);
    EXPECT_EQ(fromMemory.Samples, samples);
  }
}

TEST_F(LoaderTest, A43ByteFileWithAGoodHeaderIsAcceptedEmpty) {
  TBytes bytes = Wav({}, {});
  bytes.pop_back();
  TRecording rec = Held();
  ASSERT_EQ(LoadRecording(Write("short.wav", bytes), rec), TLoadOutcome::Accepted);
  EXPECT_EQ(rec.SampleCount, 0);
  EXPECT_TRUE(rec.Samples.empty());
}

TEST_F(LoaderTest, RefusedFilesLeaveTheHeldRecordingUntouched) {
  struct TCase {
    const char* Name;
    TBytes Bytes;
  } cases[] = {
      {"stereo", Wav({.Channels = 2, .ByteRate = 32000}, {1, 2})},
      {"16000 Hz", Wav({.SampleRate = 16000, .ByteRate = 32000}, {1, 2})},
      {"float format", Wav({.FormatTag = 3}, {1, 2})},
      // 73536 and 81536 agree with 8000 and 16000 in their low 16 bits.
      {"rate as a whole word", Wav({.SampleRate = 73536}, {1, 2})},
      {"byte rate as a whole word", Wav({.ByteRate = 81536}, {1, 2})},
      {"channel word high byte", Wav({.Channels = 0x0101}, {1, 2})},
      {"42 bytes", Truncated(Wav({}, {}), 42)},
      {"empty", TBytes{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecording rec = Held();
    EXPECT_EQ(LoadRecording(Write("r.wav", c.Bytes), rec), TLoadOutcome::Refused);
    EXPECT_EQ(rec.SampleCount, 3);
    EXPECT_EQ(rec.Samples, Held().Samples);
    EXPECT_EQ(DecodeRecording(c.Bytes.data(), c.Bytes.size(), rec), TLoadOutcome::Refused);
  }
}

TEST_F(LoaderTest, HeaderWordsAreTestedWhole) {
  TBytes b = Wav({}, {});
  unsigned char header[44];
  std::copy_n(b.begin(), 44, header);
  EXPECT_TRUE(HeaderAccepted(header));
  for (std::size_t byte = 20; byte < 32; ++byte) {
    SCOPED_TRACE(byte);
    unsigned char changed[44];
    std::copy_n(header, 44, changed);
    changed[byte] ^= 0x40;
    EXPECT_FALSE(HeaderAccepted(changed));
  }
  // Fields the loader does not examine.
  for (std::size_t byte : {0u, 4u, 8u, 12u, 16u, 32u, 34u, 36u, 40u, 43u}) {
    unsigned char changed[44];
    std::copy_n(header, 44, changed);
    changed[byte] ^= 0x40;
    EXPECT_TRUE(HeaderAccepted(changed)) << byte;
  }
}

TEST_F(LoaderTest, UnreadablePathsAreInOutErrors) {
  struct TCase {
    const char* Name;
    std::string Path;
    const char* Message;
  } cases[] = {
      {"missing", (Dir / "none.wav").string(), "File not found"},
      {"folder", Dir.string(), "I/O error 21"},
      {"under a file", Write("plain", Wav({}, {1})) + "/x.wav", "I/O error 20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecording rec = Held();
    try {
      LoadRecording(c.Path, rec);
      ADD_FAILURE() << "loaded";
    } catch (const EInOutError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    EXPECT_EQ(rec.Samples, Held().Samples);
  }
}

TEST_F(LoaderTest, AFileWithoutReadPermissionIsDenied) {
  const std::string path = Write("locked.wav", Wav({}, {1, 2}));
  ::chmod(path.c_str(), 0);
  if (::access(path.c_str(), R_OK) == 0) GTEST_SKIP() << "running with rights that read any file";
  TRecording rec = Held();
  try {
    LoadRecording(path, rec);
    ADD_FAILURE() << "loaded";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "File access denied");
  }
}

TEST_F(LoaderTest, ASampleCountBeyond32BitsIsRefusedNotWrapped) {
  // A sparse file: 2^31 samples after the header, one more than the count holds.
  const std::string path = Write("huge.wav", Wav({}, {}));
  if (::truncate(path.c_str(), 44 + (std::int64_t{1} << 32)) != 0) GTEST_SKIP() << "no sparse files here";
  TRecording rec = Held();
  try {
    LoadRecording(path, rec);
    ADD_FAILURE() << "loaded";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "File too large: more than 2147483647 samples");
  }
  EXPECT_EQ(rec.Samples, Held().Samples);
}

TEST_F(LoaderTest, OpenRecordingMovesTheFolderWhateverTheOutcome) {
  TMainState state;
  const std::string good = Write("good.wav", Wav({}, {5, 6, 7, 8}));
  ASSERT_EQ(OpenRecording(state, good), TLoadOutcome::Accepted);
  EXPECT_EQ(state.SampleRate, 8000);
  EXPECT_EQ(state.SampleCount, 4);
  EXPECT_EQ(state.FileName, good);
  EXPECT_EQ(state.LastDir, Dir.string());

  fs::create_directories(Dir / "sub");
  const std::string bad = (Dir / "sub" / "stereo.wav").string();
  std::ofstream(bad, std::ios::binary) << std::string(100, '\0');
  EXPECT_EQ(OpenRecording(state, bad), TLoadOutcome::Refused);
  EXPECT_EQ(state.FileName, bad);
  EXPECT_EQ(state.LastDir, (Dir / "sub").string());
  EXPECT_EQ(state.SampleCount, 4);
  EXPECT_EQ(state.Samples, (std::vector<std::int16_t>{5, 6, 7, 8}));

  EXPECT_THROW(OpenRecording(state, (Dir / "gone" / "x.wav").string()), EInOutError);
  EXPECT_EQ(state.LastDir, (Dir / "gone").string());
  EXPECT_EQ(state.SampleCount, 4);
}

}  // namespace
