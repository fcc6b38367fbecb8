/*
 * Makes the recordings the audio tests need and reads them back whole. A test signal goes from the
 * generator, interleaved if it has several channels, into a file in the fixture's own folder; a
 * reader then gets the path, or the file's bytes through a pipe that a thread fills. The signal's
 * samples are multiples of 1/32768, so lossless formats can be compared for equality. The folder
 * lasts from SetUp to TearDown, and so do the paths.
 */
#include "AudioTestFiles.h"

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "synth/PskGenerator.h"

std::vector<float> TestSignal(std::size_t count) {
  TPskSettings settings;
  settings.Phases = 4;
  settings.SampleCount = static_cast<std::int64_t>(count);
  settings.EsN0dB = 30.0;
  settings.Seed = 11;
  const TPskSignal signal = GeneratePsk(settings);
  std::vector<float> out(signal.Samples.size());
  // Dividing by a power of two loses nothing in a float: 16384 becomes exactly 0.5.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(signal.Samples[i]) / 32768.0f;
  return out;
}

std::vector<float> Interleave(const std::vector<std::vector<float>>& channels) {
  // The first row sets the length, so there must be at least one row and none may be shorter. With
  // rows a and b, a[1] lands at 1 * 2 + 0 = 2 and b[1] at 3.
  const std::size_t n = channels.front().size();
  std::vector<float> frames(n * channels.size());
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t c = 0; c < channels.size(); ++c) frames[i * channels.size() + c] = channels[c][i];
  return frames;
}

namespace {

template <typename T>
std::vector<T> ReadAllOf(TAudioReader& reader) {
  std::vector<T> out;
  std::vector<T> block(1000);  // a size that divides nothing in the reader, to cross its blocks
  // A count of 0 ends the loop; a short block adds just its first got values, not the leftovers of
  // the block before.
  for (std::size_t got; (got = reader.Read(std::span<T>(block))) > 0;)
    out.insert(out.end(), block.begin(), block.begin() + got);
  return out;
}

}  // namespace

std::vector<float> ReadReal(TAudioReader& reader) { return ReadAllOf<float>(reader); }
std::vector<std::complex<float>> ReadComplex(TAudioReader& reader) { return ReadAllOf<std::complex<float>>(reader); }

TBytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void AudioFilesTest::SetUp() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "_" + test->name();
  for (char& c : name)
    if (c == '/') c = '_';
  Dir = std::filesystem::temp_directory_path() / ("korvane_audio_" + std::to_string(::getpid()) + "_" + name);
  std::filesystem::create_directories(Dir);
}

void AudioFilesTest::TearDown() { std::filesystem::remove_all(Dir); }

std::string AudioFilesTest::WriteSound(const std::string& name, int format, int rate, int channels,
                                       const std::vector<float>& frames) {
  const std::string path = Path(name);
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) ADD_FAILURE() << "cannot write " << name << ": " << sf_strerror(nullptr);
  if (!file) return path;
  double lossless = 0.0;  // compression level 0: the lossy codecs' best quality
  sf_command(file, SFC_SET_COMPRESSION_LEVEL, &lossless, sizeof lossless);
  const auto count = static_cast<sf_count_t>(frames.size() / static_cast<std::size_t>(channels));
  const int subtype = format & SF_FORMAT_SUBMASK;
  if (subtype >= SF_FORMAT_PCM_S8 && subtype <= SF_FORMAT_PCM_U8) {
    // Integer formats through 32-bit integers: libsndfile scales floats by
    // 32767 on writing but 1/32768 on reading; x * 2^31 keeps 16-bit values exact.
    std::vector<int> ints(frames.size());
    // 3 / 32768 becomes 3 * 65536 = 196608. Samples must stay below 1.0, which would give 2^31,
    // one past the largest int.
    for (std::size_t i = 0; i < ints.size(); ++i) ints[i] = static_cast<int>(static_cast<double>(frames[i]) * 0x1p31);
    EXPECT_EQ(sf_writef_int(file, ints.data(), count), count);
  } else {
    EXPECT_EQ(sf_writef_float(file, frames.data(), count), count);
  }
  sf_close(file);
  return path;
}

std::string AudioFilesTest::WriteBytes(const std::string& name, const TBytes& bytes) {
  const std::string path = Path(name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

TPipeFeed::TPipeFeed(TBytes bytes, bool endless) : Bytes_(std::move(bytes)), Endless_(endless) {
  ::signal(SIGPIPE, SIG_IGN);  // a reader that stops early must not end the test
  int fds[2];
  if (::pipe(fds) != 0) {
    ADD_FAILURE() << "no pipe";
    return;
  }
  Read_ = fds[0];
  Write_ = fds[1];
  // Started last, because the thread reads Bytes_, Endless_ and Write_ without a lock.
  Writer_ = std::thread([this] {
    for (std::size_t done = 0; done < Bytes_.size();) {
      const ssize_t n = ::write(Write_, Bytes_.data() + done, Bytes_.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    const std::vector<unsigned char> zeros(1 << 16, 0);
    while (Endless_ && ::write(Write_, zeros.data(), zeros.size()) > 0) {
    }
    ::close(Write_);
  });
}

// With the read end closed, the thread's next write fails, its loops end and join can return. If
// no pipe was made, Read_ is still -1 and there is no thread to join.
TPipeFeed::~TPipeFeed() {
  if (Read_ >= 0) ::close(Read_);  // first: a writer blocked on a full pipe then gives up
  if (Writer_.joinable()) Writer_.join();
}
