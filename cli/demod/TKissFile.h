#pragma once
// --kiss: the frames of every file, in the files' order, as one KISS file
// (frames/Kiss.h) that packet-radio programs read. It goes through
// TOutputFile as the symbol log does: opened before the first recording is
// read, so that a name that cannot be written is refused at once; each
// file's frames written as its report comes; a regular file put in place
// only by Commit, so a failed run leaves no file and an existing one
// untouched, while a link is written through and a device or FIFO directly.

#include <cstdint>
#include <string>
#include <vector>

#include "FrameJob.h"
#include "synth/TOutputFile.h"

class TKissFile {
 public:
  // Opens the output; throws TWriteError when it cannot.
  explicit TKissFile(const std::string& path);

  // Writes one file's frames; the first failure is kept for Commit.
  void Add(const TFrameOutcome& outcome);
  // Closes the output and puts it in place; throws TWriteError when a
  // write, the close or the rename failed.
  void Commit();

 private:
  TOutputFile Out_;                   // where the frames go
  int WriteErrno_ = 0;                // the first failed write's error code, or 0
  std::vector<std::uint8_t> Bytes_;   // one file's frames as KISS, reused
};
