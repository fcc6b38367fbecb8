#include "TReaderFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <utility>

#include "app/RecordingLoader.h"
#include "audio/SigMF.h"
#include "audio/TSourceFile.h"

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

// Opens path read-only without waiting, and leaves a regular file ready for
// blocking reads. Throws ENotRegularFile for a FIFO, a device or a socket.
TFd OpenWithoutWaiting(const std::string& path) {
  TFd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.Fd < 0) ThrowSourceError(path, errno);
  struct stat info {};
  if (::fstat(file.Fd, &info) != 0) ThrowSourceError(path, errno);
  if (S_ISDIR(info.st_mode)) ThrowSourceError(path, EISDIR);
  if (!S_ISREG(info.st_mode)) throw ENotRegularFile();
  const int flags = ::fcntl(file.Fd, F_GETFL);
  if (flags < 0 || ::fcntl(file.Fd, F_SETFL, flags & ~O_NONBLOCK) < 0) ThrowSourceError(path, errno);
  return file;
}

std::string ReadWhole(int fd, const std::string& path) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowSourceError(path, errno);
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

TReaderFile::TReaderFile(const std::string& path, const TReadOptions& options) {
  TReadOptions read = options;
  std::string samples = path;
  if (IsSigMFName(path)) {
    const std::string metaPath = SigMFMetaPath(path);
    const TFd meta = OpenWithoutWaiting(metaPath);
    std::istringstream text(ReadWhole(meta.Fd, metaPath));
    const TSigMFRecording sigmf = ParseSigMF(text, path);
    read.RawType = sigmf.Type.Name();
    read.SampleRate = sigmf.SampleRate;
    samples = SigMFDataPath(path);
  }
  TFd file = OpenWithoutWaiting(samples);
  Reader_ = std::make_unique<TAudioReader>(file.Fd, path, read);
  Fd_ = file.Release();
}

TReaderFile::~TReaderFile() {
  Reader_.reset();
  if (Fd_ >= 0) ::close(Fd_);
}
