#include "TReaderFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string_view>
#include <utility>

#include "app/RecordingLoader.h"
#include "audio/EAudioError.h"
#include "audio/SigMF.h"

namespace {

// An open descriptor that closes itself unless handed on.
struct TFd {
  explicit TFd(int fd) noexcept : Fd(fd) {}
  TFd(TFd&& other) noexcept : Fd(other.Release()) {}
  TFd& operator=(TFd&&) = delete;
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
  int Release() noexcept { return std::exchange(Fd, -1); }
  int Fd;  // -1 when none
};

// The reader's words for a file that cannot be opened.
[[noreturn]] void SystemError(const std::string& path, int code) {
  if (code == ENOENT) throw EAudioError(path, "not found");
  if (code == EACCES || code == EPERM) throw EAudioError(path, "access denied");
  if (code == EISDIR) throw EAudioError(path, "is a folder, not a recording");
  throw EAudioError(path, std::string("cannot read (") + std::strerror(code) + ")");
}

// Opens path read-only without waiting, and leaves a regular file ready for
// blocking reads. Throws ENotRegularFile for a FIFO, a device or a socket.
TFd OpenWithoutWaiting(const std::string& path) {
  TFd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.Fd < 0) SystemError(path, errno);
  struct stat info {};
  if (::fstat(file.Fd, &info) != 0) SystemError(path, errno);
  if (S_ISDIR(info.st_mode)) SystemError(path, EISDIR);
  if (!S_ISREG(info.st_mode)) throw ENotRegularFile();
  const int flags = ::fcntl(file.Fd, F_GETFL);
  if (flags < 0 || ::fcntl(file.Fd, F_SETFL, flags & ~O_NONBLOCK) < 0) SystemError(path, errno);
  return file;
}

std::string ReadWhole(int fd, const std::string& path) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) SystemError(path, errno);
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// "X.sigmf-meta" or "X.sigmf-data" to the same recording's other half.
std::string SigMFHalf(const std::string& path, std::string_view half) {
  constexpr std::size_t kHalf = std::string_view("meta").size();  // "data" is as long
  return path.substr(0, path.size() - kHalf) + std::string(half);
}

}  // namespace

TReaderFile::TReaderFile(const std::string& path, const TReadOptions& options) {
  TReadOptions read = options;
  std::string samples = path;
  if (IsSigMFName(path)) {
    const std::string metaPath = SigMFHalf(path, "meta");
    const TFd meta = OpenWithoutWaiting(metaPath);
    std::istringstream text(ReadWhole(meta.Fd, metaPath));
    const TSigMFRecording sigmf = ParseSigMF(text, path);
    read.RawType = sigmf.Type.Name();
    read.SampleRate = sigmf.SampleRate;
    samples = SigMFHalf(path, "data");
  }
  TFd file = OpenWithoutWaiting(samples);
  Reader_ = std::make_unique<TAudioReader>(file.Fd, path, read);
  Fd_ = file.Release();
}

TReaderFile::~TReaderFile() {
  Reader_.reset();
  if (Fd_ >= 0) ::close(Fd_);
}
