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

void TInputFile::ReadAll(const std::function<bool(std::string_view)>& sink) {
  if (Directory()) Throw(EISDIR);
  if (S_ISFIFO(Info_.st_mode)) {
    // A FIFO opened without blocking reads as ended until a writer comes;
    // poll waits for the writer's first data or its close.
    pollfd p{Fd_, POLLIN, 0};
    while (::poll(&p, 1, -1) < 0)
      if (errno != EINTR) Throw(errno);
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(Fd_, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      Throw(errno);
    }
    if (got == 0 || !sink(std::string_view(buffer, static_cast<std::size_t>(got)))) return;
  }
}

bool IsStreamPath(const std::string& path) {
  if (path == "-") return true;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  return S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) || S_ISSOCK(info.st_mode);
}
