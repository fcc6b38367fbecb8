/*
 * Tests the recording loader against WAV images built byte by byte, both well formed and damaged.
 * The helpers at the top compose headers and chunks; the fixture stores the images in a temporary
 * folder and feeds them to the loader by path, memory, pipe and descriptor. Most tests start from
 * a small recording already held, so that a refusal or an error can be seen to leave it unchanged.
 * Later tests cover endless streams, files cut short or shrinking during the read, and the state
 * kept by OpenRecording.
 */
#include "app/RecordingLoader.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using TBytes = std::vector<unsigned char>;

// Stores the low width bytes of v, lowest first, and drops the rest: 0x0101 with width 2 becomes
// 01 01. The buffer must already reach at + width, as nothing is grown here.
void PutWord(TBytes& b, std::size_t at, std::uint32_t v, int width) {
  for (int i = 0; i < width; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The defaults form a header the loader accepts, so a test names just the fields it changes.
// Designated initializers must follow the order of declaration, for example Channels before
// ByteRate.
struct THeaderFields {
  std::uint32_t FormatTag = 1;
  std::uint32_t Channels = 1;
  std::uint32_t SampleRate = 8000;
  std::uint32_t ByteRate = 16000;
  std::uint32_t DataSize = 0;  // not examined by the loader
};

// A canonical header followed by the samples, little-endian, then extra bytes.
TBytes Wav(const THeaderFields& f, const std::vector<std::int16_t>& samples, std::size_t extraBytes = 0) {
  // The size at offset 4 stays 0, which the loader tolerates: the canonical cases are accepted
  // with it.
  TBytes b(44, 0);
  std::copy_n("RIFF", 4, b.begin());
  // Fills two fields at once: the form at offset 8 and the id of the first chunk at offset 12.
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
  // A single extra byte makes the data length odd, which tests that half a sample is dropped.
  b.insert(b.end(), extraBytes, 0x5A);
  return b;
}

TBytes Truncated(TBytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

TBytes Bytes(const std::string& text) { return TBytes(text.begin(), text.end()); }

// The declared size is taken as given and may disagree with the body, which is how tests build
// chunks that run past the end or leave their size open. The id parameter takes an array of
// exactly five chars, so a literal of another length does not compile.
TBytes Chunk(const char (&id)[5], const TBytes& body, std::uint32_t declared) {
  TBytes b(8 + body.size(), 0);
  std::copy_n(id, 4, b.begin());
  PutWord(b, 4, declared, 4);
  std::copy(body.begin(), body.end(), b.begin() + 8);
  return b;
}
// A chunk declaring its own size, padded to an even length.
TBytes Chunk(const char (&id)[5], TBytes body) {
  // Taken before the padding, because a RIFF chunk's size excludes its pad byte: "abc" declares 3
  // but occupies 4 bytes after the chunk header.
  const auto size = static_cast<std::uint32_t>(body.size());
  if (size % 2 != 0) body.push_back(0);
  return Chunk(id, body, size);
}

TBytes SampleBytes(const std::vector<std::int16_t>& samples) {
  TBytes b;
  for (std::int16_t s : samples) {
    b.push_back(static_cast<unsigned char>(static_cast<std::uint16_t>(s) & 0xFF));
    b.push_back(static_cast<unsigned char>(static_cast<std::uint16_t>(s) >> 8));
  }
  return b;
}

// The fmt chunk of 8000 Hz 16-bit mono PCM; extraBytes beyond the usual 16.
TBytes FmtChunk(std::size_t extraBytes = 0) {
  // Bytes 20 to 35 of a canonical header are the 16-byte body of its fmt chunk. Cutting at 36 and
  // erasing the first 20 leaves just those, so the two builders cannot drift apart.
  TBytes body = Truncated(Wav({}, {}), 36);
  body.erase(body.begin(), body.begin() + 20);
  body.resize(16 + extraBytes, 0);
  return Chunk("fmt ", body);
}

// "RIFF", a size, the form, then the chunks as given.
TBytes Riff(const std::vector<TBytes>& chunks, const char (&form)[5] = "WAVE") {
  TBytes b(12, 0);
  std::copy_n("RIFF", 4, b.begin());
  std::copy_n(form, 4, b.begin() + 8);
  for (const TBytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
  // Set last, when the total is known; the size leaves out the id and the size field themselves.
  // With one 24-byte fmt chunk the image has 36 bytes and the field says 28.
  PutWord(b, 4, static_cast<std::uint32_t>(b.size() - 8), 4);
  return b;
}

// What the loader makes of every byte after the canonical header.
std::vector<std::int16_t> WordsAfterHeader(const TBytes& bytes) {
  std::vector<std::int16_t> words;
  // Comparing i + 1 drops an odd last byte and also copes with images shorter than the header,
  // where size() - 1 could wrap.
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
    words.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
  return words;
}

// Copies into a plain vector so that results compare directly with the expected lists.
std::vector<std::int16_t> Values(const TSampleVector& samples) { return {samples.begin(), samples.end()}; }

// Gives each test an empty folder of its own, named after the process id so that test processes
// running side by side do not share files. Tests in one process reuse the name, which works
// because TearDown removes the folder after each of them.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("korvane_loader_" + std::to_string(::getpid()));
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  std::string Write(const std::string& name, const TBytes& bytes) {
    const fs::path path = Dir / name;
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before its path is returned. Writing the same name again replaces the contents.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  // A recording already held, which refusals must leave alone.
  static TRecording Held() { return TRecording{{7, 8, 9}, 3}; }

  // The recording through every way in: the path, the bytes in memory, a
  // pipe read as a stream, and a descriptor standing after other bytes.
  std::vector<std::pair<const char*, TRecording>> LoadEveryWay(const TBytes& bytes) {
    std::vector<std::pair<const char*, TRecording>> loaded;
    const auto add = [&](const char* way, auto load) {
      // Every way starts from a fresh held recording, so samples that were appended instead of
      // replaced would show up in the comparison.
      TRecording rec = Held();
      EXPECT_EQ(load(rec), TLoadOutcome::Accepted) << way;
      loaded.emplace_back(way, std::move(rec));
    };
    add("path", [&](TRecording& rec) { return LoadRecording(Write("every.wav", bytes), rec); });
    add("memory", [&](TRecording& rec) { return DecodeRecording(bytes.data(), bytes.size(), rec); });
    add("pipe", [&](TRecording& rec) {
      int ends[2];
      EXPECT_EQ(::pipe(ends), 0);
      // Small enough for the pipe's buffer: written whole before the read.
      EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      ::close(ends[1]);
      // The write end is already closed, so the reader meets the end of the stream after the last
      // byte instead of waiting for more.
      const TLoadOutcome outcome = ReadRecording(ends[0], rec);
      ::close(ends[0]);
      return outcome;
    });
    add("descriptor", [&](TRecording& rec) {
      TBytes prefixed = bytes;
      // Five filler bytes come first and the descriptor is moved past them. A loader that read
      // from offset 0 instead of the current position would find 0xEE bytes where the header
      // should be.
      prefixed.insert(prefixed.begin(), 5, 0xEE);
      const int fd = ::open(Write("prefixed.wav", prefixed).c_str(), O_RDONLY);
      ::lseek(fd, 5, SEEK_SET);
      const TLoadOutcome outcome = ReadRecording(fd, rec);
      ::close(fd);
      return outcome;
    });
    return loaded;
  }

  fs::path Dir;
};

TEST_F(LoaderTest, AcceptedFileGivesTheSamplesOfItsDataChunk) {
  const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 0x1234};
  const TBytes data = SampleBytes(samples);
  const TBytes list = Chunk("LIST", Bytes("INFOISFT\x0e\0\0\0Lavf58.76.100\0"));
  // A declared size below what is present limits the samples, and an odd one is rounded down: 5
  // bytes give 2 samples. A size of 0 or one beyond the end means everything up to the end of the
  // input.
  struct TCase {
    const char* Name;
    TBytes Bytes;
    std::vector<std::int16_t> Expected;
  } cases[] = {
      {"canonical", Wav({.DataSize = 12}, samples), samples},
      {"canonical, trailing odd byte", Wav({.DataSize = 12}, samples, 1), samples},
      {"data size says fewer", Wav({.DataSize = 2}, samples), {0}},
      {"data size odd", Wav({.DataSize = 5}, samples), {0, 1}},
      {"data size too large", Wav({.DataSize = 0xFFFFFFFF}, samples), samples},
      {"data size 0", Wav({.DataSize = 0}, samples), samples},
      {"LIST chunk before data", Riff({FmtChunk(), list, Chunk("data", data)}), samples},
      {"18-byte fmt chunk", Riff({FmtChunk(2), Chunk("data", data)}), samples},
      {"odd chunk padded", Riff({FmtChunk(), Chunk("note", Bytes("abc")), Chunk("data", data)}), samples},
      {"chunk after data", Riff({FmtChunk(), Chunk("data", data), list}), samples},
      {"streamed: size 0, chunk after data", Riff({FmtChunk(), Chunk("data", data, 0), Chunk("id3 ", {9, 9})}),
       [&] {
         std::vector<std::int16_t> s = samples;
         // With the size left open, the chunk after the data cannot be told from samples. "id3 "
         // is 69 64 33 20, read low byte first as 0x6469 and 0x2033; its size 2 gives the words 2
         // and 0, and its body 9, 9 gives 0x0909.
         s.insert(s.end(), {0x6469, 0x2033, 2, 0, 0x0909});  // "id3 ", its size and body
         return s;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const auto& [way, rec] : LoadEveryWay(c.Bytes)) {
      SCOPED_TRACE(way);
      EXPECT_EQ(Values(rec.Samples), c.Expected);
      EXPECT_EQ(rec.SampleCount, static_cast<std::int32_t>(c.Expected.size()));
    }
  }
}

TEST_F(LoaderTest, WhereTheChunkWalkFailsEveryByteAfterTheHeaderIsASample) {
  const TBytes data = SampleBytes({5, 6, 7});
  // Used only for its length, 12 + 24 + 22 = 58 bytes, which is where the data chunk starts in the
  // cases below. Cutting at 58 + 6 leaves 6 of the 8 bytes of that chunk's header.
  const TBytes head = Riff({FmtChunk(), Chunk("LIST", Bytes("INFOtitle text"))});
  struct TCase {
    const char* Name;
    TBytes Bytes;
  } cases[] = {
      {"not RIFF", [&] {
         // Changing one letter of the id is enough to stop the walk, although the chunks behind it
         // are intact.
         TBytes b = Riff({FmtChunk(), Chunk("LIST", Bytes("INFOtitle text")), Chunk("data", data)});
         b[3] = 'X';
         return b;
       }()},
      {"not WAVE", Riff({FmtChunk(), Chunk("LIST", Bytes("INFOtitle text")), Chunk("data", data)}, "AVI ")},
      {"chunk running past the end", Riff({FmtChunk(), Chunk("LIST", Bytes("INFOtitle text"), 1000), Chunk("data", data)})},
      {"no data chunk", Riff({FmtChunk(), Chunk("LIST", Bytes("INFOtitle text")), Chunk("junk", data)})},
      {"data chunk header cut short", Truncated(Riff({FmtChunk(), Chunk("LIST", Bytes("INFOtitle text")), Chunk("data", {})}),
                                                head.size() + 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The LIST chunk's header fills bytes 36 to 43, where a canonical file has its data header.
    // Its text therefore starts at byte 44 and comes out as the first samples.
    const std::vector<std::int16_t> expected = WordsAfterHeader(c.Bytes);
    // Guards the test itself: with a short or empty expected list the comparison below would prove
    // little.
    ASSERT_GE(expected.size(), 6u);  // the LIST chunk is read as samples
    for (const auto& [way, rec] : LoadEveryWay(c.Bytes)) {
      SCOPED_TRACE(way);
      EXPECT_EQ(Values(rec.Samples), expected);
    }
  }
}

TEST_F(LoaderTest, A43ByteFileWithAGoodHeaderIsAcceptedEmpty) {
  TBytes bytes = Wav({}, {});
  // Drops the top byte of the data size, which lies behind all the fields HeaderAccepted tests.
  // One byte less, 42, is refused in the next test.
  bytes.pop_back();
  TRecording rec = Held();
  ASSERT_EQ(LoadRecording(Write("short.wav", bytes), rec), TLoadOutcome::Accepted);
  EXPECT_EQ(rec.SampleCount, 0);
  EXPECT_TRUE(rec.Samples.empty());
}

TEST_F(LoaderTest, RefusedFilesLeaveTheHeldRecordingUntouched) {
  // Each row breaks the header in one respect; where the stereo and 16000 Hz rows change the byte
  // rate as well, it is to keep the header consistent with itself.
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
    EXPECT_EQ(Values(rec.Samples), Values(Held().Samples));
    // The decoder in memory must reach the same verdict as the path, as both apply the same header
    // rules.
    EXPECT_EQ(DecodeRecording(c.Bytes.data(), c.Bytes.size(), rec), TLoadOutcome::Refused);
  }
}

TEST_F(LoaderTest, HeaderWordsAreTestedWhole) {
  TBytes b = Wav({}, {});
  unsigned char header[44];
  std::copy_n(b.begin(), 44, header);
  EXPECT_TRUE(HeaderAccepted(header));
  // Bytes 20 to 31 hold the format tag, channel count, sample rate and byte rate. Flipping one bit
  // in each byte in turn shows that no part of these fields is ignored, including the high bytes
  // that are normally 0.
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
    // Even a damaged "RIFF", "WAVE" or "data" id passes here. Such ids matter to the chunk walk,
    // which falls back to reading everything after the header.
    changed[byte] ^= 0x40;
    EXPECT_TRUE(HeaderAccepted(changed)) << byte;
  }
}

TEST_F(LoaderTest, UnreadablePathsAreInOutErrors) {
  // On Linux, 21 is EISDIR and 20 is ENOTDIR; the last row gets the latter by using a plain file
  // as a folder in the path. A missing file gets words instead of a number.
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
    EXPECT_EQ(Values(rec.Samples), Values(Held().Samples));
  }
}

TEST_F(LoaderTest, OnlyRegularFilesAreReadUnlessStreamsAreAsked) {
  const std::string fifo = (Dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // 44 header bytes and 4 data bytes, so the writer below sends three pieces of 16 and the header
  // itself arrives in parts.
  const TBytes wav = Wav({.DataSize = 4}, {1, -2});

  // No writer: opening returns at once, and nothing is read.
  for (const std::string& path : {fifo, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    TRecording rec = Held();
    EXPECT_THROW(LoadRecording(path, rec), ENotRegularFile);
    EXPECT_EQ(Values(rec.Samples), Values(Held().Samples));
  }
  // Streams: the end of an empty one, the refused header of an endless one.
  for (const char* device : {"/dev/null", "/dev/zero"}) {
    SCOPED_TRACE(device);
    TRecording rec = Held();
    // /dev/null ends before a header is complete, and /dev/zero supplies one whose format tag is 0
    // instead of 1.
    EXPECT_EQ(LoadRecording(device, rec, TStreams::Read), TLoadOutcome::Refused);
    EXPECT_EQ(Values(rec.Samples), Values(Held().Samples));
  }

  // Asked to, the reader waits for the FIFO's writer and reads to its end,
  // whichever of the two opens first.
  for (bool writerFirst : {false, true}) {
    SCOPED_TRACE(writerFirst ? "writer first" : "reader first");
    // Opening a FIFO for writing blocks until a reader opens it, so the writer needs its own
    // thread; otherwise the test would wait for itself.
    std::thread writer([&] {
      const int fd = ::open(fifo.c_str(), O_WRONLY);  // waits for the reader
      ASSERT_GE(fd, 0);
      for (std::size_t at = 0; at < wav.size(); at += 16)  // in pieces, as a converter writes
        ASSERT_GT(::write(fd, wav.data() + at, std::min<std::size_t>(16, wav.size() - at)), 0);
      ::close(fd);
    });
    // Gives the writer time to reach its blocking open first. The result must not depend on this,
    // so a slow thread start merely repeats the other order.
    if (writerFirst) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    TRecording rec = Held();
    EXPECT_EQ(LoadRecording(fifo, rec, TStreams::Read), TLoadOutcome::Accepted);
    writer.join();
    EXPECT_EQ(Values(rec.Samples), (std::vector<std::int16_t>{1, -2}));
  }
}

// An accepted header followed by an endless stream: the data chunk's
// declared size ends the reading; a size left open (0xFFFFFFFF) reads on
// until the input limit, which refuses it by name.
TEST_F(LoaderTest, AnEndlessStreamEndsWhereItsHeaderSaysOrAtTheLimit) {
  ::signal(SIGPIPE, SIG_IGN);  // the loader stops reading: the writer must not die of it
  ::setenv("KORVANE_INPUT_LIMIT", "1M", 1);
  // Runs the loader against a writer that never stops by itself and returns the error text, or an
  // empty string when reading finished normally.
  const auto endless = [](const TBytes& header, TRecording& rec) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
      const std::vector<unsigned char> zeros(1 << 16, 0);
      // With SIGPIPE ignored, a write to a pipe without a reader returns -1, and that ends the
      // loop.
      bool open = ::write(ends[1], header.data(), header.size()) > 0;
      while (open) open = ::write(ends[1], zeros.data(), zeros.size()) > 0;
      ::close(ends[1]);
    });
    std::string refusal;
    try {
      ReadRecording(ends[0], rec);
    } catch (const EInOutError& e) {
      refusal = e.what();
    }
    ::close(ends[0]);  // the writer stops at the closed pipe
    // Joined only after the read end is closed. The other way round, the writer could sit blocked
    // in a full pipe and the join would never return.
    writer.join();
    return refusal;
  };
  TRecording rec = Held();
  // 6 bytes are 3 samples, so the zeros that follow must be neither stored nor waited for.
  EXPECT_EQ(endless(Wav({.DataSize = 6}, {1, -2, 3}), rec), "");
  EXPECT_EQ(Values(rec.Samples), (std::vector<std::int16_t>{1, -2, 3}));
  EXPECT_EQ(endless(Wav({.DataSize = 0xFFFFFFFF}, {1, -2, 3}), rec),
            "longer than the input limit of 1.0 MiB (KORVANE_INPUT_LIMIT sets it)");
  ::unsetenv("KORVANE_INPUT_LIMIT");
}

// What a caller is told of a file's start, to say what a refused file is:
// its first 44 bytes (zeros past a shorter file), its size from where the
// reading began, and whether it can be read again.
TEST_F(LoaderTest, TheFileStartIsWhatTheLoaderSaw) {
  const TBytes stereo = Wav({.Channels = 2, .ByteRate = 32000}, {1, 2, 3});
  const TBytes good = Wav({}, {4, 5});
  // Too short for a header, so the rest of the reported 44 bytes must be zeros.
  const TBytes tiny = Truncated(stereo, 10);
  const auto pipeOf = [](const TBytes& bytes, TRecording& rec, TFileStart* start) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    const TLoadOutcome outcome = ReadRecording(ends[0], rec, start);
    ::close(ends[0]);
    return outcome;
  };
  struct TCase {
    const char* Name;
    std::function<TLoadOutcome(TRecording&, TFileStart*)> Load;
    // For the descriptor case this leaves out the 5 filler bytes: both the header and the size
    // count from where reading began.
    TBytes Seen;  // the bytes from where reading began
    bool Regular;
  } cases[] = {
      {"refused file", [&](TRecording& r, TFileStart* f) { return LoadRecording(Write("s.wav", stereo), r, TStreams::Refuse, f); },
       stereo, true},
      {"accepted file", [&](TRecording& r, TFileStart* f) { return LoadRecording(Write("g.wav", good), r, TStreams::Refuse, f); },
       good, true},
      {"10 bytes", [&](TRecording& r, TFileStart* f) { return LoadRecording(Write("t.wav", tiny), r, TStreams::Refuse, f); },
       tiny, true},
      {"descriptor after 5 bytes",
       [&](TRecording& r, TFileStart* f) {
         TBytes prefixed = stereo;
         prefixed.insert(prefixed.begin(), 5, 0xEE);
         const int fd = ::open(Write("p.wav", prefixed).c_str(), O_RDONLY);
         ::lseek(fd, 5, SEEK_SET);
         const TLoadOutcome outcome = ReadRecording(fd, r, f);
         ::close(fd);
         return outcome;
       },
       stereo, true},
      {"refused pipe", [&](TRecording& r, TFileStart* f) { return pipeOf(stereo, r, f); }, stereo, false},
      {"short pipe", [&](TRecording& r, TFileStart* f) { return pipeOf(tiny, r, f); }, tiny, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecording rec;
    TFileStart start;
    // The outcome is ignored on purpose: the start must be filled in whether the recording was
    // accepted or refused.
    c.Load(rec, &start);
    TBytes header = c.Seen;
    header.resize(44, 0);
    EXPECT_EQ(TBytes(start.Header, start.Header + 44), header);
    EXPECT_EQ(start.Size, static_cast<std::int64_t>(c.Seen.size()));
    EXPECT_EQ(start.Regular, c.Regular);
  }
  // An endless stream is read no further than its refused header.
  TRecording rec;
  TFileStart start;
  ASSERT_EQ(LoadRecording("/dev/zero", rec, TStreams::Read, &start), TLoadOutcome::Refused);
  // The exact size depends on how much a single read takes, so only a range is checked: at least a
  // header, at most 1 MiB.
  EXPECT_GE(start.Size, 44);
  EXPECT_LE(start.Size, 1 << 20);
  EXPECT_FALSE(start.Regular);
}

// A data chunk that declares more than the file holds: the samples there
// are read, and the file start says how many were promised, from a file as
// from a pipe; the placeholders of recorders writing to a pipe promise none.
TEST_F(LoaderTest, ACutFileSaysWhatItsHeaderPromised) {
  const std::vector<std::int16_t> samples = {1, 2, 3, 4, 5, 6};
  // Promised counts samples, not bytes, and is 0 when nothing is missing. A declared 40 bytes
  // gives 20 although 6 samples are there; in the third row 7 of 12 bytes remain, so 6 were
  // promised and 3 are read.
  struct TCase {
    const char* Name;
    TBytes Bytes;
    std::int64_t Promised;
  } cases[] = {
      {"whole", Wav({.DataSize = 12}, samples), 0},
      {"cut", Wav({.DataSize = 40}, samples), 20},
      {"cut inside a sample", Truncated(Wav({.DataSize = 12}, samples), 44 + 7), 6},
      {"placeholder 0xFFFFFFFF", Wav({.DataSize = 0xFFFFFFFF}, samples), 0},
      {"placeholder 0", Wav({.DataSize = 0}, samples), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecording fromFile, fromPipe;
    TFileStart fileStart, pipeStart;
    ASSERT_EQ(LoadRecording(Write("cut.wav", c.Bytes), fromFile, TStreams::Refuse, &fileStart), TLoadOutcome::Accepted);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], c.Bytes.data(), c.Bytes.size()), static_cast<ssize_t>(c.Bytes.size()));
    ::close(ends[1]);
    ASSERT_EQ(ReadRecording(ends[0], fromPipe, &pipeStart), TLoadOutcome::Accepted);
    ::close(ends[0]);
    EXPECT_EQ(fileStart.Promised, c.Promised);
    EXPECT_EQ(pipeStart.Promised, c.Promised);
    EXPECT_EQ(Values(fromPipe.Samples), Values(fromFile.Samples));
    // Integer division drops the half sample: (51 - 44) / 2 is 3.
    EXPECT_EQ(fromFile.SampleCount, static_cast<std::int32_t>((c.Bytes.size() - 44) / 2));
  }
}

// The file under test is truncated to ShrinkTo by the loader's first read at
// or after ShrinkAt: a seam between the size being taken and the reads.
std::string ShrinkPath;
// These are globals because ShrinkingRead takes the same parameters as pread and has no room for
// test state. Each case must set them again before it reads.
off_t ShrinkAt = 0;
off_t ShrinkTo = 0;
bool Shrunk = false;
// Stands in for pread in the loader. The first read at or past ShrinkAt cuts the file, or fails
// with EIO when ShrinkTo is negative; other reads go straight through.
ssize_t ShrinkingRead(int fd, void* buffer, std::size_t size, off_t offset) {
  if (!Shrunk && offset >= ShrinkAt) {
    // Set before acting, so the cut or the failure happens once per case and later reads see its
    // result.
    Shrunk = true;
    if (ShrinkTo < 0) {
      errno = EIO;
      return -1;
    }
    EXPECT_EQ(::truncate(ShrinkPath.c_str(), ShrinkTo), 0);
  }
  return ::pread(fd, buffer, size, offset);
}

TEST_F(LoaderTest, AFileThatShrinksWhileReadIsAnErrorAndChangesNothing) {
  const std::vector<std::int16_t> samples(1000, 3);
  // The file holds 2000 data bytes, 2044 in all. An offset of 44 lets the header read pass: 200
  // bytes left are 100 samples, and a single byte left is none. An offset of 0 hits the header
  // read itself, so that message counts bytes.
  struct TCase {
    off_t At;  // the first read at or after this offset finds the file shrunk
    off_t To;  // its new size; -1: that read fails instead
    const char* Message;
  } cases[] = {
      {44, 44 + 200, "the file shrank while it was read: 100 of 1000 samples"},
      {44, 44, "the file shrank while it was read: 0 of 1000 samples"},
      {44, 45, "the file shrank while it was read: 0 of 1000 samples"},
      {0, 30, "the file shrank while it was read: 30 of 2044 bytes"},
      {44, -1, "I/O error 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    // Written anew for each case, because the previous one truncated it.
    ShrinkPath = Write("shrinking.wav", Wav({.DataSize = 2000}, samples));
    ShrinkAt = c.At;
    ShrinkTo = c.To;
    Shrunk = false;
    const int fd = ::open(ShrinkPath.c_str(), O_RDONLY);
    TRecording rec = Held();
    try {
      ReadRecording(fd, rec, ShrinkingRead);
      ADD_FAILURE() << "loaded";
    } catch (const EInOutError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    ::close(fd);
    // Proves that the loader really read through the replacement; otherwise the case would not
    // have tested a shrinking file.
    EXPECT_TRUE(Shrunk);
    EXPECT_EQ(rec.SampleCount, 3);
    EXPECT_EQ(Values(rec.Samples), Values(Held().Samples));
  }
}

TEST_F(LoaderTest, AFileWithoutReadPermissionIsDenied) {
  const std::string path = Write("locked.wav", Wav({}, {1, 2}));
  ::chmod(path.c_str(), 0);
  // Root can read a file whatever its mode, so the refusal could not be provoked.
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
  // Extending by truncate leaves a hole, so 4 GiB of samples take almost no disk space. The
  // header's data size is 0, which makes the length come from the file: 2^32 / 2 = 2147483648
  // samples.
  if (::truncate(path.c_str(), 44 + (std::int64_t{1} << 32)) != 0) GTEST_SKIP() << "no sparse files here";
  TRecording rec = Held();
  try {
    LoadRecording(path, rec);
    ADD_FAILURE() << "loaded";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "File too large: more than 2147483647 samples");
  }
  // The count must be checked before the held samples are replaced.
  EXPECT_EQ(Values(rec.Samples), Values(Held().Samples));
}

// Follows one state through an accepted, a refused and a missing file. The folder moves each time,
// while the samples change only on success, so the steps depend on their order.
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
  // 100 zero bytes are long enough for a header, but its format tag is 0, so the file is refused
  // for its contents and not its length.
  std::ofstream(bad, std::ios::binary) << std::string(100, '\0');
  EXPECT_EQ(OpenRecording(state, bad), TLoadOutcome::Refused);
  EXPECT_EQ(state.FileName, bad);
  EXPECT_EQ(state.LastDir, (Dir / "sub").string());
  // The file name already points at the refused file, while the samples are still those of the
  // first one.
  EXPECT_EQ(state.SampleCount, 4);
  EXPECT_EQ(Values(state.Samples), (std::vector<std::int16_t>{5, 6, 7, 8}));

  // Neither the folder nor the file exists. LastDir must therefore be set before the open is
  // tried, since the exception leaves no later chance.
  EXPECT_THROW(OpenRecording(state, (Dir / "gone" / "x.wav").string()), EInOutError);
  EXPECT_EQ(state.LastDir, (Dir / "gone").string());
  EXPECT_EQ(state.SampleCount, 4);
}

}  // namespace
