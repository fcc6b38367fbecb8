// Any byte string as a recording read through real file descriptors: a
// regular file (in memory, by memfd) opened by its path and read from its
// descriptor, the same file cut to every length around the 44-byte header,
// and a pipe read as a stream. Every way must agree with the in-memory
// decoding (outcome, samples, or the same error), never crash, and leave
// the held recording untouched when it refuses or fails; a path that is a
// pipe is refused as not a regular file without reading it.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "app/RecordingLoader.h"

namespace {

// What one way of loading made of the bytes.
struct TResult {
  bool Threw = false;
  std::string Message;  // of the error
  TLoadOutcome Outcome = TLoadOutcome::Refused;
  TRecording Recording;
};

TResult Load(const std::function<TLoadOutcome(TRecording&)>& load) {
  TResult result;
  result.Recording.Samples = {1, 2, 3};
  result.Recording.SampleCount = 3;
  try {
    result.Outcome = load(result.Recording);
  } catch (const EInOutError& error) {
    result.Threw = true;
    result.Message = error.what();
  }
  const bool kept = result.Recording.SampleCount == 3 && result.Recording.Samples == TSampleVector{1, 2, 3};
  if ((result.Threw || result.Outcome == TLoadOutcome::Refused) && !kept) __builtin_trap();
  if (!result.Threw && result.Outcome == TLoadOutcome::Accepted &&
      result.Recording.Samples.size() != static_cast<std::size_t>(result.Recording.SampleCount))
    __builtin_trap();
  return result;
}

void ExpectSame(const TResult& a, const TResult& b) {
  if (a.Threw != b.Threw || a.Message != b.Message || a.Outcome != b.Outcome ||
      a.Recording.SampleCount != b.Recording.SampleCount || a.Recording.Samples != b.Recording.Samples)
    __builtin_trap();
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TResult memory = Load([&](TRecording& r) { return DecodeRecording(data, size, r); });

  const int file = ::memfd_create("korvane-fuzz", MFD_CLOEXEC);
  if (file < 0 || !WriteAll(file, data, size)) __builtin_trap();
  ExpectSame(memory, Load([&](TRecording& r) { return LoadRecording(FdPath(file), r); }));
  ::lseek(file, 0, SEEK_SET);
  ExpectSame(memory, Load([&](TRecording& r) { return ReadRecording(file, r); }));
  // Every length around the header: the refusal of 42 bytes and fewer, the
  // acceptance of 43, and the chunk walk on a cut header.
  // Cut from the longest down, since a file that grows again reads zeros.
  for (std::size_t length = std::min<std::size_t>(size, 51); length-- > 38;) {
    if (::ftruncate(file, static_cast<off_t>(length)) != 0) __builtin_trap();
    ExpectSame(Load([&](TRecording& r) { return DecodeRecording(data, length, r); }),
               Load([&](TRecording& r) { return LoadRecording(FdPath(file), r); }));
  }
  ::close(file);

  // A pipe holds 64 KiB before its writer would wait: longer inputs go
  // through the regular file only.
  if (size <= 65536) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0 || !WriteAll(ends[1], data, size)) __builtin_trap();
    ::close(ends[1]);
    const TResult refused = Load([&](TRecording& r) { return LoadRecording(FdPath(ends[0]), r); });
    if (!refused.Threw || refused.Message != "Not a regular file") __builtin_trap();
    ExpectSame(memory, Load([&](TRecording& r) { return ReadRecording(ends[0], r); }));
    ::close(ends[0]);
  }
  return 0;
}
