#include "OpenWithoutWaiting.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace {

[[noreturn]] void Throw(int code) { throw std::system_error(code, std::system_category()); }

}  // namespace

TOpenedFile::~TOpenedFile() {
  if (Fd_ >= 0) ::close(Fd_);
}

int TOpenedFile::Release() noexcept { return std::exchange(Fd_, -1); }

struct stat ReadyForReading(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) Throw(errno);
  // The flag served the opening; a stream is then read waiting for its data.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) Throw(errno);
  return info;
}

TOpenedFile OpenWithoutWaiting(const std::string& path) {
  // Read-only: a file marked read-only opens, and nothing is ever written.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) Throw(errno);
  try {
    return TOpenedFile(fd, ReadyForReading(fd));
  } catch (...) {
    ::close(fd);
    throw;
  }
}
