#include "TOutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The folder and the name of a path: "a/b.wav" -> "a/", "b.wav".
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TOutputFile::TOutputFile(const std::string& path) {
  if (path == "-") {
    Name_ = "standard output";
    Fd_ = STDOUT_FILENO;
    return;
  }
  Name_ = path;
  Path_ = path;
  // Follow a symbolic link, so the file it names is replaced, not the link.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      Path_ = resolved;
      std::free(resolved);
    }
  }
  const bool exists = ::stat(Path_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) Fail(EISDIR);
    // A device or a pipe: written directly; renaming over it would replace it.
    Fd_ = ::open(Path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (Fd_ < 0) Fail(errno);
    Owned_ = true;
    return;
  }
  std::string folder, name;
  SplitPath(Path_, folder, name);
  std::string temp = folder + "." + name + ".XXXXXX";
  Fd_ = ::mkostemp(temp.data(), O_CLOEXEC);
  if (Fd_ < 0) Fail(errno);
  TempPath_ = temp;
  Owned_ = true;
  // mkstemp makes the file private; give it the mode a plain create would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(Fd_, 0666 & ~mask) != 0) Fail(errno);
}

TOutputFile::~TOutputFile() {
  if (Owned_ && Fd_ >= 0) ::close(Fd_);
  if (!Committed_ && !TempPath_.empty()) ::unlink(TempPath_.c_str());
}

void TOutputFile::Fail(int error) const { throw TWriteError(Name_ + ": " + std::strerror(error)); }

void TOutputFile::Write(const void* data, std::size_t size) {
  const auto* at = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(Fd_, at, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    at += n;
    size -= static_cast<std::size_t>(n);
  }
}

void TOutputFile::Commit() {
  if (Owned_) {
    const int fd = Fd_;
    Fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
  }
  if (!TempPath_.empty() && ::rename(TempPath_.c_str(), Path_.c_str()) != 0) Fail(errno);
  Committed_ = true;
}
