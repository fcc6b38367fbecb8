#pragma once
// Standard output with every write checked, including the final flush and
// close, so that output lost to a full disk or a closed pipe ends the
// program with "PROGRAM: write error: <reason>" instead of success.

#include <string>
#include <string_view>

class TStdout {
 public:
  // Writes text and flushes; false when this or an earlier write failed
  // (nothing more is written then).
  bool Write(std::string_view text);
  // Flushes and closes stdout. Returns the reason of the first failure
  // ("No space left on device"), or empty when everything was written.
  std::string Close();

 private:
  int Errno_ = 0;  // the first failure's error code, or 0
};

// Closes stdout through `out` and, on a failure, prints
// "program: write error: <reason>" on stderr; returns status, or
// ExitFileError for a failure when status is lower.
int FinishStdout(TStdout& out, const char* program, int status);
