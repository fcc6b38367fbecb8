#pragma once
// The transmitted digits of one reference file, read once however many
// recordings are scored against it, so that a pipe or FIFO given once for
// several inputs feeds every one of them. The file is opened at the first
// request and read only as far as the requests so far needed; each request
// checks the bytes with its own phase count, as a reader of its own would.
// Safe to use from several threads at once.

#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "TInputFile.h"

class TSharedReference {
 public:
  // Opens nothing yet.
  explicit TSharedReference(std::string path);

  const std::string& Path() const noexcept { return Path_; }

  // What TDigitReader(phases, maxDigits) makes of the file: the digits
  // 0..phases-1, then only blanks and line ends, at most maxDigits of them
  // (the rest is not read). Throws std::invalid_argument at the first byte
  // that breaks the rule and std::system_error when the file cannot be read.
  // The answer does not depend on other requests or their order.
  std::string Digits(int phases, std::size_t maxDigits);

 private:
  // Reads until `size` bytes are held or the file ends; a failure is kept
  // and thrown again to every later request that needs more bytes.
  void ReadTo(std::size_t size);

  std::string Path_;
  std::mutex Mutex_;                // guards everything below
  std::optional<TInputFile> File_;  // open from the first read on
  std::string Bytes_;               // the file's bytes read so far
  bool Ended_ = false;              // Bytes_ holds the whole file
  std::exception_ptr Error_;        // why the file could not be read further
};

// A reader for each path, in the order given; a path given twice shares one.
std::vector<std::shared_ptr<TSharedReference>> ShareReferences(const std::vector<std::string>& paths);
