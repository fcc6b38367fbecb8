#pragma once
// --kiss: the frames of every file, in the files' order, as one KISS file
// (frames/Kiss.h) that packet-radio programs read. Kept in memory and
// written whole at the end, only when the run succeeded, so a failed run
// leaves no file and an existing one untouched.

#include <cstdint>
#include <string>
#include <vector>

#include "FrameJob.h"

class TKissFile {
 public:
  explicit TKissFile(std::string path) : Path_(std::move(path)) {}

  void Add(const TFrameOutcome& outcome);
  // Writes the file; returns "write error: FILE: reason" when it cannot,
  // else nothing.
  std::string Write() const;

 private:
  std::string Path_;                // where it goes
  std::vector<std::uint8_t> Bytes_; // the KISS stream so far
};
