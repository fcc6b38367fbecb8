/*
 * Opens the samples of a recording and builds a reader on their descriptor, keeping both until
 * destruction. For a SigMF name the metadata file is opened and parsed first, and its sample type
 * and rate replace those in the caller's options.
 */
#include "TReaderFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <system_error>
#include <utility>

#include "app/RecordingLoader.h"
#include "audio/OpenWithoutWaiting.h"
#include "audio/SigMF.h"
#include "audio/TSourceFile.h"

namespace {

// Opens path without waiting, and only a regular file. Throws
// ENotRegularFile for a FIFO, a device or a socket.
TOpenedFile OpenRegularFile(const std::string& path) {
  try {
    TOpenedFile file = OpenWithoutWaiting(path);
    // A folder is reported as the system error EISDIR, apart from the other kinds of file that are
    // not regular.
    if (S_ISDIR(file.Info().st_mode)) ThrowSourceError(path, EISDIR);
    if (!S_ISREG(file.Info().st_mode)) throw ENotRegularFile();
    return file;
  } catch (const std::system_error& e) {
    ThrowSourceError(path, e.code().value());
  }
}

std::string ReadWhole(int fd, const std::string& path) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any byte arrived, so it is simply tried again.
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
    const TOpenedFile meta = OpenRegularFile(metaPath);
    std::istringstream text(ReadWhole(meta.Fd(), metaPath));
    const TSigMFRecording sigmf = ParseSigMF(text, path);
    read.RawType = sigmf.Type.Name();
    read.SampleRate = sigmf.SampleRate;
    samples = SigMFDataPath(path);
  }
  TOpenedFile file = OpenRegularFile(samples);
  Reader_ = std::make_unique<TAudioReader>(file.Fd(), path, read);
  // The descriptor is taken over last: if the reader's constructor throws, this object's
  // destructor does not run, and the local file still owns the descriptor.
  Fd_ = file.Release();
}

TReaderFile::~TReaderFile() {
  // Members are destroyed only after this body, so without the reset the reader would outlive the
  // descriptor it reads through.
  Reader_.reset();
  if (Fd_ >= 0) ::close(Fd_);
}
