#pragma once
// A file the command line reads, opened so that opening never blocks: a FIFO
// with no writer yet opens at once (O_NONBLOCK, cleared right after), and
// reading then waits for the writer and goes on to the end of the stream.
// "-" stands for standard input.

#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

class TInputFile {
 public:
  // Throws std::system_error with the system's error code.
  explicit TInputFile(const std::string& path);
  ~TInputFile();
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;

  bool Regular() const noexcept { return S_ISREG(Info_.st_mode); }
  bool Directory() const noexcept { return S_ISDIR(Info_.st_mode); }

  // Reads from the current position to the end of the file or stream and
  // hands every piece to sink, in order, until sink returns false. Throws
  // std::system_error.
  void ReadAll(const std::function<bool(std::string_view)>& sink);

 private:
  int Fd_;              // the open descriptor
  bool Owned_;          // closed at the end (not standard input)
  struct stat Info_{};  // what the descriptor is
};

// True when path names something to be read as a stream rather than by the
// recording loader: "-" (standard input), a FIFO, a character device or a
// socket. A path that cannot be examined is left to the loader, which
// reports why.
bool IsStreamPath(const std::string& path);
