#include "RecordingLoader.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "audio/InputLimit.h"
#include "audio/OpenWithoutWaiting.h"

const char* const RefusalText = "Входной файл должен быть в формате:\n\r - моно, 8000 Гц, 16-бит";

namespace {

constexpr std::size_t kHeaderSize = 44;
constexpr std::int64_t kMaxSamples = std::numeric_limits<std::int32_t>::max();
// Bytes per read of the header region and of a stream: the header and every
// chunk header of a usual file come with the first read.
constexpr std::size_t kPiece = std::size_t{1} << 16;
// A stream longer than this cannot be a recording the sample count holds.
constexpr std::int64_t kMaxStreamBytes = 2 * kMaxSamples + 2 * static_cast<std::int64_t>(kPiece);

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

// A read that ended before the size taken when the file was opened: someone
// truncated it meanwhile. What was read is no recording.
[[noreturn]] void Shrank(std::int64_t got, std::int64_t taken, const char* unit) {
  throw EInOutError("the file shrank while it was read: " + std::to_string(got) + " of " + std::to_string(taken) +
                        " " + unit,
                    0);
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

// An array of count samples, not yet written, or EInOutError "Out of memory".
TSampleVector SampleArray(std::int64_t count) {
  try {
    TSampleVector samples;
    samples.resize(static_cast<std::size_t>(count));
    return samples;
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  } catch (const std::length_error&) {
    OutOfMemory();
  }
}

// Reads size bytes at offset; fewer only where the file ends. A failing
// read is an EInOutError.
std::size_t ReadAt(TReadAt readAt, int fd, void* buffer, std::size_t size, std::int64_t offset) {
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    // Large reads go in pieces: some systems cap a single read below 2 GiB.
    const std::size_t piece = std::min<std::size_t>(size - done, std::size_t{1} << 30);
    const ssize_t got = readAt(fd, out + done, piece, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (got < 0) {
      if (errno == EINTR) continue;
      SystemError(errno);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// Random access to the bytes of a file of a known size, for the header and
// the chunk walk. Read asks only for bytes before that size.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  virtual void Read(std::int64_t offset, unsigned char* out, std::size_t size) = 0;
};

class TMemorySource : public TByteSource {
 public:
  explicit TMemorySource(const unsigned char* bytes) : Bytes_(bytes) {}
  void Read(std::int64_t offset, unsigned char* out, std::size_t size) override {
    if (size > 0) std::memcpy(out, Bytes_ + offset, size);
  }

 private:
  const unsigned char* Bytes_;  // the whole file
};

// A regular file read through a window of kPiece bytes, so that walking
// many small chunks costs one read per window rather than one per chunk.
class TFileSource : public TByteSource {
 public:
  TFileSource(TReadAt readAt, int fd, std::int64_t base, std::int64_t size)
      : ReadAt_(readAt), Fd_(fd), Base_(base), Size_(size), Window_(new unsigned char[kPiece]) {}

  void Read(std::int64_t offset, unsigned char* out, std::size_t size) override {
    const auto length = static_cast<std::int64_t>(size);
    if (offset < Start_ || offset + length > Start_ + Length_) Fill(offset);
    std::memcpy(out, Window_.get() + (offset - Start_), size);
  }

 private:
  void Fill(std::int64_t offset) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(kPiece), Size_ - offset));
    const std::size_t got = ReadAt(ReadAt_, Fd_, Window_.get(), want, Base_ + offset);
    if (got < want) Shrank(offset + static_cast<std::int64_t>(got), Size_, "bytes");
    Start_ = offset;
    Length_ = static_cast<std::int64_t>(got);
  }

  TReadAt ReadAt_;
  int Fd_;
  std::int64_t Base_;                        // file position of the recording's byte 0
  std::int64_t Size_;                        // bytes, as taken at the start
  std::unique_ptr<unsigned char[]> Window_;  // kPiece bytes
  std::int64_t Start_ = 0;                   // recording offset of Window_[0]
  std::int64_t Length_ = 0;                  // valid bytes in Window_
};

// Where the samples lie: from Offset, Count samples; Promised as in TFileStart.
struct TSampleRegion {
  std::int64_t Offset;
  std::int64_t Count;
  std::int64_t Promised = 0;
};

// The walk from byte 12 to the `data` chunk; on failure everything after
// the canonical 44-byte header.
TSampleRegion FindSamples(TByteSource& source, std::int64_t size) {
  const auto bytesFrom = [](std::int64_t offset, std::int64_t bytes) {
    const std::int64_t count = std::max<std::int64_t>(bytes, 0) / 2;
    if (count > kMaxSamples) TooLarge();
    return TSampleRegion{offset, count};
  };
  const auto afterHeader = [&] { return bytesFrom(kHeaderSize, size - static_cast<std::int64_t>(kHeaderSize)); };
  unsigned char form[12];
  source.Read(0, form, sizeof form);
  if (std::memcmp(form, "RIFF", 4) != 0 || std::memcmp(form + 8, "WAVE", 4) != 0) return afterHeader();
  std::int64_t at = 12;
  while (size - at >= 8) {
    unsigned char chunk[8];
    source.Read(at, chunk, sizeof chunk);
    const std::int64_t body = at + 8;
    const std::int64_t declared = Word32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      // Recorders that stream leave the size 0 or larger than what they wrote.
      const bool fits = declared != 0 && declared <= size - body;
      TSampleRegion region = bytesFrom(body, fits ? declared : size - body);
      if (!fits && declared != 0 && declared != 0xFFFFFFFF) region.Promised = declared / 2;
      return region;
    }
    if (declared > size - body) return afterHeader();
    at = body + declared + (declared & 1);  // bodies are padded to an even length
  }
  return afterHeader();
}

// The decision shared by every form: the region of an accepted file, or
// none. A file of 42 bytes or fewer is refused whatever its header; a
// shorter header reads as zeros past the end.
bool Accepted(TByteSource& source, std::int64_t size, TSampleRegion& region, TFileStart* start) {
  unsigned char header[kHeaderSize] = {};
  source.Read(0, header, static_cast<std::size_t>(std::min<std::int64_t>(size, kHeaderSize)));
  if (start) {
    std::memcpy(start->Header, header, kHeaderSize);
    start->Size = size;
  }
  if (size <= 42 || !HeaderAccepted(header)) return false;
  region = FindSamples(source, size);
  if (start) start->Promised = region.Promised > region.Count ? region.Promised : 0;
  return true;
}

void Keep(TSampleVector& samples, std::int64_t count, TRecording& into) {
  ToNativeOrder(samples.data(), samples.size());
  into.Samples.swap(samples);
  into.SampleCount = static_cast<std::int32_t>(count);
}

TLoadOutcome ReadRegularFile(int fd, std::int64_t fileSize, TRecording& into, TReadAt readAt, TFileStart* start) {
  const off_t base = ::lseek(fd, 0, SEEK_CUR);
  if (base < 0) SystemError(errno);
  const std::int64_t size = std::max<std::int64_t>(fileSize - base, 0);
  TFileSource source(readAt, fd, base, size);
  TSampleRegion region{};
  if (!Accepted(source, size, region, start)) return TLoadOutcome::Refused;
  // A fresh array, swapped in only once everything has been read: a failure
  // on the way leaves the held recording as it was.
  TSampleVector samples = SampleArray(region.Count);
  const std::size_t bytes = samples.size() * sizeof(std::int16_t);
  const std::size_t got = ReadAt(readAt, fd, samples.data(), bytes, base + region.Offset);
  if (got < bytes) Shrank(static_cast<std::int64_t>(got / 2), region.Count, "samples");
  Keep(samples, region.Count, into);
  return TLoadOutcome::Accepted;
}

// Waits until the descriptor has data or its end: a FIFO opened without
// blocking reads as ended until its writer comes.
void WaitForData(int fd) {
  pollfd poller{fd, POLLIN, 0};
  while (::poll(&poller, 1, -1) < 0)
    if (errno != EINTR) SystemError(errno);
}

// Where a stream's samples end by its `data` chunk's declared size, once
// the chunks up to that one are in: nothing after it is a sample, so the
// stream need not be read further (a header followed by an endless device
// would otherwise be read until memory runs out). None while the chunks
// are not all in, for a stream that is no RIFF/WAVE, and for the sizes a
// recorder writing to a pipe leaves open (0, 0xFFFFFFFF): those are read to
// their end.
std::optional<std::int64_t> DeclaredEnd(const unsigned char* bytes, std::size_t size) {
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return std::nullopt;
  const auto have = static_cast<std::int64_t>(size);
  std::int64_t at = 12;
  while (have - at >= 8) {
    const std::int64_t declared = Word32(bytes + at + 4);
    const std::int64_t body = at + 8;
    if (std::memcmp(bytes + at, "data", 4) == 0) {
      if (declared == 0 || declared == 0xFFFFFFFF) return std::nullopt;
      return body + declared;
    }
    at = body + declared + (declared & 1);
  }
  return std::nullopt;
}

std::vector<unsigned char, TDefaultInitAllocator<unsigned char>> ReadStream(int fd) {
  std::vector<unsigned char, TDefaultInitAllocator<unsigned char>> bytes;
  // No recording the sample count holds is longer, nor may a stream take
  // more than the input limit.
  const std::int64_t limit = std::min(kMaxStreamBytes, InputLimit());
  std::optional<std::int64_t> end;  // where the samples end, once the header says
  for (;;) {
    const std::size_t held = bytes.size();
    try {
      // Doubling, as a vector grows, but never far past the limit.
      if (bytes.capacity() < held + kPiece)
        bytes.reserve(std::min(std::max(2 * bytes.capacity(), held + kPiece), static_cast<std::size_t>(limit) + kPiece));
      bytes.resize(held + kPiece);
    } catch (const std::bad_alloc&) {
      OutOfMemory();
    } catch (const std::length_error&) {
      OutOfMemory();
    }
    WaitForData(fd);
    const ssize_t got = ::read(fd, bytes.data() + held, kPiece);
    if (got < 0) {
      bytes.resize(held);
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      SystemError(errno);
    }
    bytes.resize(held + static_cast<std::size_t>(got));
    if (got == 0) return bytes;
    // A refused header refuses the stream whatever follows: no need to read
    // a device such as /dev/zero to its end.
    if (held < kHeaderSize && bytes.size() >= kHeaderSize) {
      unsigned char header[kHeaderSize];
      std::memcpy(header, bytes.data(), kHeaderSize);
      if (!HeaderAccepted(header)) return bytes;
    }
    if (!end) end = DeclaredEnd(bytes.data(), bytes.size());
    if (end && static_cast<std::int64_t>(bytes.size()) >= *end) return bytes;
    if (static_cast<std::int64_t>(bytes.size()) > limit) {
      if (limit == kMaxStreamBytes) TooLarge();
      throw EInOutError(BeyondLimitText(limit), EFBIG);
    }
  }
}

TLoadOutcome Decode(const unsigned char* bytes, std::size_t size, TRecording& into, TFileStart* start) {
  TMemorySource source(bytes);
  TSampleRegion region{};
  if (!Accepted(source, static_cast<std::int64_t>(size), region, start)) return TLoadOutcome::Refused;
  TSampleVector samples = SampleArray(region.Count);
  if (!samples.empty()) std::memcpy(samples.data(), bytes + region.Offset, samples.size() * sizeof(std::int16_t));
  Keep(samples, region.Count, into);
  return TLoadOutcome::Accepted;
}

TLoadOutcome ReadOpened(int fd, const struct stat& info, TRecording& into, TReadAt readAt, TFileStart* start) {
  // A folder opens for reading on some systems but holds no recording.
  if (S_ISDIR(info.st_mode)) SystemError(EISDIR);
  if (start) start->Regular = S_ISREG(info.st_mode);
  if (S_ISREG(info.st_mode)) return ReadRegularFile(fd, info.st_size, into, readAt, start);
  const auto bytes = ReadStream(fd);
  return Decode(bytes.data(), bytes.size(), into, start);
}

}  // namespace

bool HeaderAccepted(const unsigned char (&header)[44]) noexcept {
  // Tested in this order; the first mismatch decides.
  return Word32(header + 24) == 8000 && Word32(header + 28) == 16000 && Word16(header + 20) == 1 &&
         Word16(header + 22) == 1;
}

TLoadOutcome DecodeRecording(const unsigned char* bytes, std::size_t size, TRecording& into) {
  return Decode(bytes, size, into, nullptr);
}

TLoadOutcome ReadRecording(int fd, TRecording& into, TReadAt readAt, TFileStart* start) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) SystemError(errno);
  return ReadOpened(fd, info, into, readAt, start);
}

TLoadOutcome ReadRecording(int fd, TRecording& into, TFileStart* start) {
  return ReadRecording(fd, into, ::pread, start);
}

TLoadOutcome LoadRecording(const std::string& path, TRecording& into, TStreams streams, TFileStart* start) {
  // Without waiting: opening a FIFO would otherwise wait for its writer.
  const TOpenedFile file = [&path] {
    try {
      return OpenWithoutWaiting(path);
    } catch (const std::system_error& e) {
      SystemError(e.code().value());
    }
  }();
  const struct stat& info = file.Info();
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode) && streams == TStreams::Refuse) throw ENotRegularFile();
  return ReadOpened(file.Fd(), info, into, ::pread, start);
}

TLoadOutcome OpenRecording(TMainState& state, const std::string& path, TStreams streams, TFileStart* start) {
  state.FileName = path;
  state.LastDir = std::filesystem::path(path).parent_path().string();
  TRecording recording;
  const TLoadOutcome outcome = LoadRecording(path, recording, streams, start);
  if (outcome == TLoadOutcome::Accepted) TakeRecording(state, path, recording);
  return outcome;
}

void TakeRecording(TMainState& state, const std::string& path, TRecording& recording) {
  state.FileName = path;
  state.LastDir = std::filesystem::path(path).parent_path().string();
  state.Samples.swap(recording.Samples);
  state.SampleCount = recording.SampleCount;
  state.SampleRate = 8000;
}
