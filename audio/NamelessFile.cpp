/*
 * Makes a scratch file that no directory entry keeps alive and moves whole buffers to and from it
 * at explicit offsets. The descriptor is the only state; reads and writes leave its file position
 * alone, so they can come in whatever order the caller likes. Failures that are not retried end in
 * one helper that throws with the system's text.
 */
#include "NamelessFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "EAudioError.h"

namespace {

std::string TemporaryFolder() {
  const char* set = std::getenv("TMPDIR");
  return set && *set ? set : "/tmp";
}

[[noreturn]] void Failed(const std::string& about, const std::string& folder, int code) {
  throw EAudioError(about, "cannot use a temporary file" + (folder.empty() ? "" : " in " + folder) + " (" +
                               std::strerror(code) + ")");
}

}  // namespace

int OpenNamelessFile(const std::string& about) {
  const std::string folder = TemporaryFolder();
#ifdef O_TMPFILE
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  // mkostemp writes the chosen name over the six X's in place, so the unlink below removes that
  // very name.
  std::string pattern = folder + "/korvane-XXXXXX";
  const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (named < 0) Failed(about, folder, errno);
  ::unlink(pattern.c_str());
  return named;
}

void WriteNameless(int fd, const void* bytes, std::size_t size, std::int64_t offset, const std::string& about) {
  const auto* from = static_cast<const unsigned char*>(bytes);
  for (std::size_t done = 0; done < size;) {
    const ssize_t put = ::pwrite(fd, from + done, size - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (put < 0 && errno == EINTR) continue;
    // A return of 0 sets no errno, so ENOSPC stands in for it.
    if (put <= 0) Failed(about, {}, put < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(put);
  }
}

void ReadNameless(int fd, void* bytes, std::size_t size, std::int64_t offset, const std::string& about) {
  auto* to = static_cast<unsigned char*>(bytes);
  for (std::size_t done = 0; done < size;) {
    const ssize_t got = ::pread(fd, to + done, size - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    // pread gives 0 at the end of the file, so a range reaching past it throws EIO.
    if (got <= 0) Failed(about, {}, got < 0 ? errno : EIO);
    done += static_cast<std::size_t>(got);
  }
}
