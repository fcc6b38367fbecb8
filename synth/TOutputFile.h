#pragma once
// An output written whole or not at all, wherever its name leads.
//
// "-" is standard output. A symbolic link is followed to what it names (link
// by link, each relative target read against its link's folder), so the link
// stays and its target is written. A name for a descriptor (/dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N) writes to a copy of that
// descriptor, as "-" does for 1: its file offset and append mode are the
// caller's. Then:
//   - no file there (a new name, or a link to nothing yet): written under a
//     hidden temporary name in the target's folder and renamed into place by
//     Commit, so a run that fails leaves nothing;
//   - a regular file: the same, and the new file takes the old one's mode; a
//     file in a folder where no new file may be made (no write permission, a
//     read-only mount refusing only creation) is written in place instead;
//   - a device, a FIFO or a socket: written directly; nothing is renamed over
//     it, so /dev/null stays a device;
//   - a folder: "Is a directory".
// A temporary file is removed by the destructor unless committed, and also
// when the program is stopped by SIGINT, SIGTERM or SIGHUP (TempCleanup.h).
// Every write is checked, and so are the final close and rename.

#include <cerrno>
#include <cstddef>
#include <stdexcept>
#include <string>

// A failed write: what() is "NAME: reason", NAME the path or "standard output".
class TWriteError : public std::runtime_error {
 public:
  explicit TWriteError(const std::string& message, int code = 0) : std::runtime_error(message), Code(code) {}
  // The error number to report: Code, or EIO where none applies.
  int SystemCode() const noexcept { return Code != 0 ? Code : EIO; }
  int Code;  // the system's error number, 0 where none applies
};

class TOutputFile {
 public:
  // Opens path ("-" for standard output). Throws TWriteError when it cannot.
  explicit TOutputFile(const std::string& path);
  ~TOutputFile();  // removes the temporary file unless committed
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  int Descriptor() const noexcept { return Fd_; }
  // True when the descriptor is a new regular file of our own, written from
  // its start, which a writer may seek in.
  bool OwnFile() const noexcept { return !TempPath_.empty(); }
  const std::string& Name() const noexcept { return Name_; }

  // Writes all of data or throws TWriteError.
  void Write(const void* data, std::size_t size);
  // Throws TWriteError naming this output with the system's text for errno.
  [[noreturn]] void Fail(int error) const;
  // Closes (checked) and renames into place. Throws TWriteError.
  void Commit();

 private:
  // Opens the target directly: a device, a FIFO, a socket, a descriptor's
  // copy, or a regular file that cannot be replaced.
  void OpenDirect(const std::string& path, int flags);
  // Opens a new hidden file beside Path_; false when the folder refuses
  // one (errno says why).
  bool OpenTemporary(const struct stat* existing);

  std::string Name_;       // the path as given, or "standard output"
  std::string Path_;       // the final path, links followed; empty for standard output
  std::string TempPath_;   // the temporary name; empty when writing directly
  int Fd_ = -1;
  int SignalSlot_ = -1;    // the temporary file's registration for removal on a signal
  bool Owned_ = false;     // Fd_ is ours to close
  bool Committed_ = false;
};
