#include "TInputFile.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

[[noreturn]] void Throw(int code) { throw std::system_error(code, std::system_category()); }

}  // namespace

TInputFile::TInputFile(const std::string& path) : Fd_(STDIN_FILENO), Owned_(path != "-") {
  if (Owned_) {
    Fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd_ < 0) Throw(errno);
  }
  const int flags = ::fcntl(Fd_, F_GETFL);
  if (::fstat(Fd_, &Info_) != 0 || flags < 0 || ::fcntl(Fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int code = errno;
    if (Owned_) ::close(Fd_);
    Throw(code);
  }
}

TInputFile::~TInputFile() {
  if (Owned_) ::close(Fd_);
}

std::size_t TInputFile::Read(void* buffer, std::size_t size) {
  if (S_ISDIR(Info_.st_mode)) Throw(EISDIR);
  if (S_ISFIFO(Info_.st_mode)) {
    // A FIFO opened without blocking reads as ended until a writer comes;
    // poll waits for the writer's data or its close.
    pollfd p{Fd_, POLLIN, 0};
    while (::poll(&p, 1, -1) < 0)
      if (errno != EINTR) Throw(errno);
  }
  for (;;) {
    const ssize_t got = ::read(Fd_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) Throw(errno);
  }
}
