#pragma once
// The transmitted digits of one reference file, read once however many
// recordings are scored against it, so that a pipe or FIFO given once for
// several inputs feeds every one of them. The file is opened at the first
// request and read only as far as the longest request so far needs, so
// what is held stays bounded by the longest recording. Safe to use from
// several threads at once.

#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "TInputFile.h"
#include "cli/score/TDigitReader.h"

class TSharedReference {
 public:
  // phases: M, the digits being 0..M-1. Opens nothing yet.
  TSharedReference(std::string path, int phases);

  const std::string& Path() const noexcept { return Path_; }

  // The first count digits, or all of them when the file holds fewer. A
  // file whose digits are followed by anything but blanks and line ends
  // throws std::invalid_argument (TDigitReader's message) for every count
  // beyond the digits before that byte; one that cannot be read throws
  // std::system_error. The answer does not depend on the order of requests.
  std::string Digits(std::size_t count);

 private:
  // Takes the bytes read but not yet taken, or reads the next piece.
  void Step(std::size_t count);

  std::string Path_;
  std::mutex Mutex_;                // guards everything below
  TDigitReader Reader_;             // the digits so far and the rule
  std::optional<TInputFile> File_;  // open from the first read on
  std::string Pending_;             // bytes read, not yet taken by Reader_
  bool Ended_ = false;              // no more digits can come
  std::exception_ptr Error_;        // why reading failed, if it did
};

// A reader for each path, in the order given; a path given twice shares one.
std::vector<std::shared_ptr<TSharedReference>> ShareReferences(const std::vector<std::string>& paths, int phases);
