/*
 * Resolves a path to its final target, then writes through one of three routes: a descriptor's
 * copy, a temporary file beside the target, or the target itself. The constructor picks the route
 * and Write is the same for all of them. Commit must come last: only its rename puts a temporary
 * in place, and an object destroyed without it discards that file.
 */
#include "TOutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

#include "TempCleanup.h"

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit, then ELOOP

// The folder and the name of a path: "a/b.wav" -> "a/", "b.wav".
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The descriptor a name stands for: /dev/stdout is 1, /dev/fd/5 is 5.
std::optional<int> DescriptorOfName(std::string_view path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(prefix)) continue;
    const std::string_view digits = path.substr(prefix.size());
    int fd = -1;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    // The rest of the name must be a number and nothing else: "/dev/fd/5x" and "/dev/fd/" are
    // ordinary paths. from_chars accepts a minus sign, hence the test for fd >= 0.
    if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty() && fd >= 0) return fd;
  }
  return std::nullopt;
}

// Follows symbolic links from path. Stops at a descriptor's name (fd set),
// at a name that is no link (or does not exist), or fails with errno set.
bool FollowLinks(std::string& path, std::optional<int>& fd) {
  for (int hops = 0;; ++hops) {
    // Tested before each hop, because these names are often links themselves; followed further,
    // they would lead to the file behind the descriptor and lose its offset.
    if ((fd = DescriptorOfName(path))) return true;
    struct stat st {};
    // An lstat error also ends the walk; the constructor's own stat then tells a new name from a
    // real failure.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    // Forty links are followed; a forty-first fails, which also ends a loop of links.
    if (hops == kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return false;
    target.resize(static_cast<std::size_t>(n));
    if (!target.starts_with('/')) {
      std::string folder, name;
      SplitPath(path, folder, name);
      // A link "out/last.wav" to "take1.wav" becomes "out/take1.wav".
      target = folder + target;
    }
    path = target;
  }
}

}  // namespace

TOutputFile::TOutputFile(const std::string& path) : Name_(path), Path_(path) {
  if (path == "-") {
    Name_ = "standard output";
    Path_.clear();
    Fd_ = STDOUT_FILENO;
    return;
  }
  std::optional<int> descriptor;
  if (!FollowLinks(Path_, descriptor)) Fail(errno);
  if (descriptor) {
    // The copy gets a number of 3 or more, so it never fills a closed standard descriptor, and
    // closing it leaves the caller's open.
    Fd_ = ::fcntl(*descriptor, F_DUPFD_CLOEXEC, 3);
    if (Fd_ < 0) Fail(errno);
    Owned_ = true;
    const int mode = ::fcntl(Fd_, F_GETFL);
    if (mode >= 0 && (mode & O_ACCMODE) == O_RDONLY) Fail(EBADF);  // open for reading only
    return;
  }
  struct stat st {};
  if (::stat(Path_.c_str(), &st) != 0) {
    if (errno != ENOENT) Fail(errno);
    if (!OpenTemporary(nullptr)) Fail(errno);
    return;
  }
  if (S_ISDIR(st.st_mode)) Fail(EISDIR);
  if (!S_ISREG(st.st_mode)) {
    OpenDirect(Path_, O_WRONLY);
    return;
  }
  if (OpenTemporary(&st)) return;
  // Only these errors mean that the folder refuses a new file; others, such as a full disk, are
  // reported with the old content untouched.
  if (errno != EACCES && errno != EPERM && errno != EROFS) Fail(errno);
  OpenDirect(Path_, O_WRONLY | O_TRUNC);  // a file we may write but not replace
}

TOutputFile::~TOutputFile() {
  if (Owned_ && Fd_ >= 0) ::close(Fd_);
  if (!Committed_ && !TempPath_.empty()) ::unlink(TempPath_.c_str());
  ForgetForRemovalOnSignal(SignalSlot_);
}

void TOutputFile::OpenDirect(const std::string& path, int flags) {
  Fd_ = ::open(path.c_str(), flags | O_CLOEXEC);
  if (Fd_ < 0) Fail(errno);
  Owned_ = true;
}

bool TOutputFile::OpenTemporary(const struct stat* existing) {
  std::string folder, name;
  SplitPath(Path_, folder, name);
  // The same folder means the same file system, which rename needs.
  std::string temp = folder + "." + name + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  Fd_ = fd;
  Owned_ = true;
  TempPath_ = temp;
  SignalSlot_ = KeepForRemovalOnSignal(TempPath_);
  // mkstemp makes the file private; give it the old file's mode, or the one
  // a plain create would.
  mode_t mode = existing ? existing->st_mode & 07777 : 0;
  if (!existing) {
    // The mask can only be read by setting it, hence the second call to restore it. A mask of 022
    // gives mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(Fd_, mode) != 0) Fail(errno);
  return true;
}

void TOutputFile::Fail(int error) const { throw TWriteError(Name_ + ": " + std::strerror(error), error); }

void TOutputFile::Write(const void* data, std::size_t size) {
  const auto* at = static_cast<const unsigned char*>(data);
  while (size > 0) {
    // write may take only part of the data, so the loop goes on from where it stopped.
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
    // Cleared before the close, so that the destructor cannot close the number again if this
    // fails. Closing before the rename lets a late write error leave the old file in place.
    Fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
  }
  if (!TempPath_.empty() && ::rename(TempPath_.c_str(), Path_.c_str()) != 0) Fail(errno);
  Committed_ = true;
  ForgetForRemovalOnSignal(SignalSlot_);
  SignalSlot_ = -1;
}
