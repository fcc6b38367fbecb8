#pragma once
// An input opened read-only by name, or standard input ("-"), with the
// failures of opening and reading said in plain words through EAudioError.

#include <cstddef>
#include <cstdint>
#include <string>

// Throws the EAudioError for a failure of the system's code while opening or
// reading name: "not found", "access denied", "is a folder, not a recording",
// or "cannot read (<the system's words>)".
[[noreturn]] void ThrowSourceError(const std::string& name, int code);

class TSourceFile {
 public:
  // Opens path read-only; "-" is standard input (not closed afterwards).
  // Throws EAudioError: "not found", "access denied", "is a folder", or the
  // system's words.
  explicit TSourceFile(const std::string& path);
  // An open descriptor (a pipe, say) named name in messages; not closed afterwards.
  TSourceFile(int fd, std::string name) noexcept;
  ~TSourceFile();
  TSourceFile(const TSourceFile&) = delete;
  TSourceFile& operator=(const TSourceFile&) = delete;

  int Fd() const noexcept { return Fd_; }
  const std::string& Name() const noexcept { return Name_; }
  // Bytes in the file, or -1 when it is no regular file (a pipe, a terminal).
  std::int64_t Size() const noexcept { return Size_; }

  // Reads until size bytes are in or the input ends; returns the bytes read.
  // Throws EAudioError when the system fails the read.
  std::size_t Read(void* buffer, std::size_t size);

 private:
  int Fd_;             // open descriptor
  bool Owned_;         // closed by the destructor
  std::string Name_;   // for messages; "standard input" for "-"
  std::int64_t Size_;  // bytes, -1 where unknown
};
