#pragma once
// A file the command line reads, opened so that opening never blocks: a FIFO
// with no writer yet opens at once (O_NONBLOCK, cleared right after), and
// reading then waits for the writer and goes on to the end of the stream.
// "-" stands for standard input.

#include <sys/stat.h>

#include <cstddef>
#include <string>

class TInputFile {
 public:
  // Throws std::system_error with the system's error code.
  explicit TInputFile(const std::string& path);
  ~TInputFile();
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;

  // Reads what comes next, at most size bytes, waiting for it as any reader
  // of a pipe does; 0 at the end. Throws std::system_error (EISDIR for a
  // folder).
  std::size_t Read(void* buffer, std::size_t size);

 private:
  int Fd_;              // the open descriptor
  bool Owned_;          // closed at the end (not standard input)
  struct stat Info_{};  // what the descriptor is
};
