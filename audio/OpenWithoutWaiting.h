#pragma once
// Opening a recording so that opening never waits: a FIFO with no writer
// yet opens at once (O_NONBLOCK), what the file is gets read (fstat), and
// the flag is cleared again, so that reading then waits for data as any
// reader of a pipe does. The recording loader, the window's reader and the
// command line all open their files this way.

#include <sys/stat.h>

#include <string>

// An open descriptor and what it is; closed at the end unless released.
class TOpenedFile {
 public:
  TOpenedFile(int fd, const struct stat& info) noexcept : Fd_(fd), Info_(info) {}
  TOpenedFile(TOpenedFile&& other) noexcept : Fd_(other.Release()), Info_(other.Info_) {}
  TOpenedFile& operator=(TOpenedFile&&) = delete;
  ~TOpenedFile();

  int Fd() const noexcept { return Fd_; }
  const struct stat& Info() const noexcept { return Info_; }
  // Hands the descriptor on: the caller closes it.
  int Release() noexcept;

 private:
  int Fd_;             // -1 once released
  struct stat Info_;   // the file's kind and size at opening
};

// Opens path read-only without waiting. Throws std::system_error with the
// system's error code (nothing stays open then).
TOpenedFile OpenWithoutWaiting(const std::string& path);

// The same for a descriptor already open (standard input): what it is, and
// its non-blocking flag cleared. Throws std::system_error.
struct stat ReadyForReading(int fd);
