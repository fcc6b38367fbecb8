#include "RecordingLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <utility>

const char* const RefusalText = "Входной файл должен быть в формате:\n\r - моно, 8000 Гц, 16-бит";

namespace {

constexpr std::size_t kHeaderSize = 44;
constexpr std::int64_t kMaxSamples = std::numeric_limits<std::int32_t>::max();

std::uint32_t Word32(const unsigned char* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Word16(const unsigned char* p) noexcept {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

[[noreturn]] void TooLarge() {
  throw EInOutError("File too large: more than " + std::to_string(kMaxSamples) + " samples", EFBIG);
}
[[noreturn]] void OutOfMemory() { throw EInOutError("Out of memory", ENOMEM); }

[[noreturn]] void SystemError(int code) {
  if (code == ENOENT) throw EInOutError("File not found", code);
  if (code == EACCES || code == EPERM) throw EInOutError("File access denied", code);
  throw EInOutError("I/O error " + std::to_string(code), code);
}

// The file's samples are little-endian; on a big-endian machine the bytes
// read straight into the array are swapped in place.
void ToNativeOrder(std::int16_t* samples, std::size_t count) noexcept {
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < count; ++i) {
      const auto u = static_cast<std::uint16_t>(samples[i]);
      samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(u << 8 | u >> 8));
    }
  } else {
    (void)samples;
    (void)count;
  }
}

// A zeroed array of count samples, or EInOutError "Out of memory".
std::vector<std::int16_t> SampleArray(std::int64_t count) {
  try {
    return std::vector<std::int16_t>(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  } catch (const std::length_error&) {
    OutOfMemory();
  }
}

// Closes the descriptor on every way out.
class TFileHandle {
 public:
  explicit TFileHandle(int fd) noexcept : Fd(fd) {}
  ~TFileHandle() {
    if (Fd >= 0) ::close(Fd);
  }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  int Fd;  // open descriptor, or -1
};

// Reads up to size bytes; fewer at the end of the file is no error (the
// rest of the buffer keeps its zeros). A failing read is an EInOutError.
void ReadFully(int fd, void* buffer, std::size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    // Large reads go in pieces: some systems cap a single read below 2 GiB.
    const std::size_t chunk = std::min<std::size_t>(size - done, std::size_t{1} << 30);
    const ssize_t got = ::read(fd, out + done, chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      SystemError(errno);
    }
    if (got == 0) return;
    done += static_cast<std::size_t>(got);
  }
}

// The decision shared by the file and the in-memory forms, from the file's
// size and its first 44 bytes (zeros where the file is shorter): the sample
// count, (size - 44) div 2, of an accepted file, or -1 for a refused one. A
// file of 42 bytes or fewer is refused whatever its header, and a count
// beyond the 32-bit range is an error rather than a wrapped number.
std::int64_t AcceptedSampleCount(std::int64_t fileSize, const unsigned char (&header)[kHeaderSize]) {
  if (fileSize <= 42 || !HeaderAccepted(header)) return -1;
  const std::int64_t count = (fileSize - 44) / 2;
  if (count > kMaxSamples) TooLarge();
  return count;
}

}  // namespace

bool HeaderAccepted(const unsigned char (&header)[44]) noexcept {
  // Tested in this order; the first mismatch decides.
  return Word32(header + 24) == 8000 && Word32(header + 28) == 16000 && Word16(header + 20) == 1 &&
         Word16(header + 22) == 1;
}

TLoadOutcome DecodeRecording(const unsigned char* bytes, std::size_t size, TRecording& into) {
  unsigned char header[kHeaderSize] = {};
  if (size > 0) std::memcpy(header, bytes, std::min(size, kHeaderSize));
  const std::int64_t count = AcceptedSampleCount(static_cast<std::int64_t>(size), header);
  if (count < 0) return TLoadOutcome::Refused;
  std::vector<std::int16_t> samples = SampleArray(count);
  if (count > 0) std::memcpy(samples.data(), bytes + kHeaderSize, static_cast<std::size_t>(count) * 2);
  ToNativeOrder(samples.data(), samples.size());
  into.Samples.swap(samples);
  into.SampleCount = static_cast<std::int32_t>(count);
  return TLoadOutcome::Accepted;
}

TLoadOutcome LoadRecording(const std::string& path, TRecording& into) {
  // Read-only: a file marked read-only loads, and nothing is ever written.
  TFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Fd < 0) SystemError(errno);
  struct stat info {};
  if (::fstat(file.Fd, &info) != 0) SystemError(errno);
  // A folder opens for reading on some systems but holds no recording.
  if (S_ISDIR(info.st_mode)) SystemError(EISDIR);

  unsigned char header[kHeaderSize] = {};
  ReadFully(file.Fd, header, kHeaderSize);
  const std::int64_t count = AcceptedSampleCount(static_cast<std::int64_t>(info.st_size), header);
  if (count < 0) return TLoadOutcome::Refused;
  // A fresh array, swapped in only once everything has been read: a failure
  // on the way leaves the held recording as it was.
  std::vector<std::int16_t> samples = SampleArray(count);
  ReadFully(file.Fd, samples.data(), samples.size() * sizeof(std::int16_t));
  ToNativeOrder(samples.data(), samples.size());
  into.Samples.swap(samples);
  into.SampleCount = static_cast<std::int32_t>(count);
  return TLoadOutcome::Accepted;
}

TLoadOutcome OpenRecording(TMainState& state, const std::string& path) {
  state.FileName = path;
  state.LastDir = std::filesystem::path(path).parent_path().string();
  TRecording recording;
  const TLoadOutcome outcome = LoadRecording(path, recording);
  if (outcome == TLoadOutcome::Accepted) {
    state.Samples.swap(recording.Samples);
    state.SampleCount = recording.SampleCount;
    state.SampleRate = 8000;
  }
  return outcome;
}
