/*
 * Wraps a POSIX descriptor for forward reading and turns the errno of a failed open or read into
 * an EAudioError that names the input. The size is taken once, at construction, so it does not
 * follow a file that grows later. Only a descriptor opened here by path is closed here.
 */
#include "TSourceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "EAudioError.h"

void ThrowSourceError(const std::string& name, int code) {
  if (code == ENOENT) throw EAudioError(name, "not found", code);
  if (code == EACCES || code == EPERM) throw EAudioError(name, "access denied", code);
  if (code == EISDIR) throw EAudioError(name, "is a folder, not a recording", code);
  throw EAudioError(name, std::string("cannot read (") + std::strerror(code) + ")", code);
}

namespace {

std::int64_t RegularSize(int fd, const std::string& name) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) ThrowSourceError(name, errno);
  // Opening a folder read-only succeeds on POSIX systems, so it is refused here rather than at the
  // first read.
  if (S_ISDIR(info.st_mode)) ThrowSourceError(name, EISDIR);
  return S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : -1;
}

}  // namespace

TSourceFile::TSourceFile(const std::string& path) : Fd_(-1), Owned_(false), Name_(path), Size_(-1) {
  if (path == "-") {
    Fd_ = STDIN_FILENO;
    Name_ = "standard input";
  } else {
    Fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd_ < 0) ThrowSourceError(path, errno);
    Owned_ = true;
  }
  try {
    Size_ = RegularSize(Fd_, Name_);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the descriptor opened above is closed
    // by hand.
    if (Owned_) ::close(Fd_);
    throw;
  }
}

TSourceFile::TSourceFile(int fd, std::string name) noexcept : Fd_(fd), Owned_(false), Name_(std::move(name)), Size_(-1) {
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) Size_ = static_cast<std::int64_t>(info.st_size);
}

TSourceFile::~TSourceFile() {
  if (Owned_) ::close(Fd_);
}

std::size_t TSourceFile::Read(void* buffer, std::size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  // One read of a pipe may give less than asked; looping makes a short count mean the end of
  // input, which TStreamSpool::Fill relies on.
  while (done < size) {
    const ssize_t got = ::read(Fd_, out + done, size - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowSourceError(Name_, errno);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}
