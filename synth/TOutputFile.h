#pragma once
// An output written whole or not at all. A regular file (or a new name) is
// written under a temporary name in the same folder and renamed into place
// by Commit, so a run that fails leaves no partial file and the old file,
// if any, untouched. Standard output ("-") and other non-regular targets
// (devices, pipes) are written directly. Every write is checked, and so are
// the final close and rename.

#include <cstddef>
#include <stdexcept>
#include <string>

// A failed write: what() is "NAME: reason", NAME the path or "standard output".
class TWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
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
  std::string Name_;       // the path, or "standard output"
  std::string Path_;       // the final path; empty for standard output
  std::string TempPath_;   // the temporary name; empty when writing directly
  int Fd_ = -1;
  bool Owned_ = false;     // Fd_ is ours to close
  bool Committed_ = false;
};
