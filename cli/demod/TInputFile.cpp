#include "TInputFile.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "audio/OpenWithoutWaiting.h"

namespace {

[[noreturn]] void Throw(int code) { throw std::system_error(code, std::system_category()); }

}  // namespace

TInputFile::TInputFile(const std::string& path) : Fd_(STDIN_FILENO), Owned_(path != "-") {
  if (Owned_) {
    TOpenedFile file = OpenWithoutWaiting(path);
    Info_ = file.Info();
    Fd_ = file.Release();
  } else {
    Info_ = ReadyForReading(Fd_);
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
