#include "TStreamSpool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EAudioError.h"
#include "InputLimit.h"

namespace {

std::string TemporaryFolder() {
  const char* set = std::getenv("TMPDIR");
  return set && *set ? set : "/tmp";
}

// A temporary file without a name: O_TMPFILE where the file system has it,
// else a named one unlinked at once.
int NamelessFile(const std::string& stream) {
  const std::string folder = TemporaryFolder();
#ifdef O_TMPFILE
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string pattern = folder + "/korvane-spool-XXXXXX";
  const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (named < 0)
    throw EAudioError(stream, "cannot spool the stream to a temporary file in " + folder + " (" +
                                  std::strerror(errno) + ")");
  ::unlink(pattern.c_str());
  return named;
}

[[noreturn]] void SpoolFailed(const std::string& stream, int code) {
  throw EAudioError(stream, std::string("cannot spool the stream to a temporary file (") + std::strerror(code) + ")");
}

}  // namespace

TStreamSpool::TStreamSpool(std::unique_ptr<TSourceFile> input, std::int64_t limit)
    : Input_(std::move(input)), Limit_(limit) {
  Spool_ = NamelessFile(Input_->Name());
}

TStreamSpool::~TStreamSpool() { ::close(Spool_); }

void TStreamSpool::Fill(std::int64_t bytes) {
  unsigned char piece[kPiece];
  while (Held_ < bytes && !Ended_) {
    const std::size_t got = Input_->Read(piece, kPiece);
    if (got == 0) {
      Ended_ = true;
      break;
    }
    if (Held_ + static_cast<std::int64_t>(got) > Limit_) throw EAudioError(Name(), BeyondLimitText(Limit_));
    for (std::size_t done = 0; done < got;) {
      const ssize_t put = ::pwrite(Spool_, piece + done, got - done, static_cast<off_t>(Held_ + done));
      if (put < 0) {
        if (errno == EINTR) continue;
        SpoolFailed(Name(), errno);
      }
      done += static_cast<std::size_t>(put);
    }
    Held_ += static_cast<std::int64_t>(got);
    if (got < kPiece) {
      // TSourceFile::Read fills the piece unless the stream ended.
      Ended_ = true;
    }
  }
}

std::size_t TStreamSpool::ReadAt(std::int64_t position, void* buffer, std::size_t size) {
  if (position < 0 || size == 0) return 0;
  Fill(position + static_cast<std::int64_t>(size));
  if (position >= Held_) return 0;
  const auto want = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(size), Held_ - position));
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < want) {
    const ssize_t got = ::pread(Spool_, out + done, want - done, static_cast<off_t>(position + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      SpoolFailed(Name(), errno);
    }
    if (got == 0) SpoolFailed(Name(), EIO);
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::int64_t TStreamSpool::ReadToEnd() {
  Fill(Limit_ + 1);
  return Held_;
}
