// No input grows memory or a temporary file without bound: a header's
// declared length ends the reading of an endless stream, and a stream that
// declares none is refused past the input limit, with a message naming it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>

#include "AudioTestFiles.h"
#include "audio/EAudioError.h"
#include "audio/InputLimit.h"
#include "audio/ToClassic.h"
#include "audio/ToCoherent.h"

namespace {

// Suffixes count in powers of 1024, and a lower-case m is taken too. Zero, a sign, a fraction, a
// space or a second letter gives nullopt, as does a result past INT64_MAX: 8388608T is 2^23 * 2^40
// = 2^63, one too many.
TEST(InputLimitTest, SizesAsTheVariableTakesThem) {
  const struct {
    const char* Text;
    std::optional<std::int64_t> Bytes;
  } cases[] = {
      {"4096", 4096},
      {"1K", 1024},
      {"3m", 3 << 20},
      {"2G", std::int64_t{2} << 30},
      {"1T", std::int64_t{1} << 40},
      {"0", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"1.5G", std::nullopt},
      {"12 M", std::nullopt},
      {"1GB", std::nullopt},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"8388608T", std::nullopt},  // 2^63 bytes
  };
  for (const auto& c : cases) EXPECT_EQ(ParseByteSize(c.Text), c.Bytes) << '"' << c.Text << '"';
  EXPECT_EQ(ByteSizeText(1000), "1000 bytes");
  EXPECT_EQ(ByteSizeText(1536 << 20), "1.5 GiB");
  EXPECT_EQ(ByteSizeText(std::int64_t{20} << 30), "20 GiB");
}

// KORVANE_INPUT_LIMIT set for one test, restored after it.
class TLimitGuard {
 public:
  explicit TLimitGuard(const char* value) {
    // Copied into a string at once, because the setenv that follows may invalidate the pointer
    // from getenv.
    if (const char* old = std::getenv("KORVANE_INPUT_LIMIT")) Old_ = old;
    ::setenv("KORVANE_INPUT_LIMIT", value, 1);
  }
  ~TLimitGuard() {
    if (Old_)
      ::setenv("KORVANE_INPUT_LIMIT", Old_->c_str(), 1);
    else
      ::unsetenv("KORVANE_INPUT_LIMIT");
  }

 private:
  // Holds no value when the variable was unset, so that the destructor removes it instead of
  // leaving it set to an empty text.
  std::optional<std::string> Old_;
};

TEST(InputLimitTest, DefaultIsTheMachinesMemoryLessAMargin) {
  ::unsetenv("KORVANE_INPUT_LIMIT");
  const std::int64_t memory = static_cast<std::int64_t>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE);
  EXPECT_LT(InputLimit(), memory);
  EXPECT_GE(InputLimit(), memory / 2);
  // InputLimit() has to look at the variable on each call: it has just given the default in this
  // same process, and a value that is no size must now throw, not fall back to that default.
  const TLimitGuard bad("lots");
  EXPECT_THROW(InputLimit(), std::invalid_argument);
}

class EndlessInputTest : public AudioFilesTest {};

TEST_F(EndlessInputTest, DeclaredLengthEndsTheReadElseTheLimitRefuses) {
  const TLimitGuard limit("1M");
  const std::vector<float> signal = TestSignal(4000);
  const TBytes wav = FileBytes(WriteSound("declared.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, signal));
  TBytes placeholder = wav;  // sizes a recorder writing to a pipe leaves open
  // In a WAV whose 16-byte format chunk is followed directly by the data, bytes 4 to 7 hold the
  // RIFF size and 40 to 43 the data size.
  for (std::size_t at : {4u, 40u}) placeholder[at] = placeholder[at + 1] = placeholder[at + 2] = placeholder[at + 3] = 0xFF;
  // The links give an endless device a name with a telling extension: raw sets no RawType, so the
  // type of this one has to come from .cf32.
  const std::string zeroLink = Path("zero.cf32");
  ASSERT_EQ(::symlink("/dev/zero", zeroLink.c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", Path("z.sigmf-data").c_str()), 0);
  WriteBytes("z.sigmf-meta", [] {
    const std::string meta = R"({"global": {"core:datatype": "cf32_le", "core:sample_rate": 8000}})";
    return TBytes(meta.begin(), meta.end());
  }());
  TReadOptions raw;
  raw.SampleRate = 8000.0;

  const std::string refused = "longer than the input limit of 1.0 MiB (KORVANE_INPUT_LIMIT sets it)";
  struct TCase {
    const char* Name;
    std::function<std::size_t()> Read;  // samples read
    std::string Refusal;                // "" when the read must end by itself
  } cases[] = {
      {"declared WAV, then endless zeros, coherent form",
       [&] {
         // Declared before the reader, so destroyed after it, also when the read throws; the
         // feed's destructor then stops the thread, which would otherwise go on writing zeros.
         TPipeFeed feed(wav, true);
         TAudioReader reader(feed.ReadFd(), "pipe", {});
         return ReadCoherentRecording(reader).Size();
       },
       ""},
      {"declared WAV, then endless zeros, classic form",
       [&] {
         TPipeFeed feed(wav, true);
         TAudioReader reader(feed.ReadFd(), "pipe", {});
         return static_cast<std::size_t>(ReadClassicRecording(reader).Recording.SampleCount);
       },
       ""},
      {"placeholder WAV, then endless zeros",
       [&] {
         TPipeFeed feed(placeholder, true);
         TAudioReader reader(feed.ReadFd(), "pipe", {});
         return ReadCoherentRecording(reader).Size();
       },
       refused},
      {"raw I/Q linked to /dev/zero", [&] { return ReadCoherentRecording(zeroLink, raw).Size(); }, refused},
      {"raw I/Q from /dev/zero, classic form",
       [&] {
         // A copy, because raw is captured by reference and the .cf32 case must still see it
         // without a RawType.
         TReadOptions real = raw;
         real.RawType = "rf32_le";
         return static_cast<std::size_t>(ReadClassicRecording("/dev/zero", real).Recording.SampleCount);
       },
       refused},
      {"SigMF data linked to /dev/zero", [&] { return ReadCoherentRecording(Path("z.sigmf-meta"), {}).Size(); }, refused},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      // A read that ends must give exactly the 4000 samples of the signal, none of the zeros
      // behind them, and only in a case without a refusal. An unexpected refusal fails in the
      // handler, where its reason is compared with an empty text.
      EXPECT_EQ(c.Read(), signal.size());
      EXPECT_EQ(c.Refusal, "");
    } catch (const EAudioError& e) {
      EXPECT_EQ(e.Reason(), c.Refusal);
    }
  }
}

}  // namespace
