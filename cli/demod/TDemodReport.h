#pragma once
// korvane-demod's ordered report: each file's outcome, in argument order, as
// the digit line (or JSON object) on stdout and its messages on stderr, with
// the progress bar out of the way of every line.

#include <cstdio>
#include <string>

#include "DemodJob.h"
#include "TProgressBar.h"

class TDemodReport {
 public:
  // json: a JSON object per file instead of the digit lines; several: more
  // than one file, so each line starts with the file's name.
  TDemodReport(TProgressBar& bar, const TDemodSettings& settings, bool json, bool several);

  // Reports one file's outcome.
  void Add(const std::string& file, const TDemodOutcome& outcome);
  // The job's exit status: the worst of the files'.
  int Status() const noexcept { return Status_; }

 private:
  void Emit(std::FILE* stream, const std::string& prefix, const std::string& text);

  TProgressBar& Bar_;               // cleared before every line
  const TDemodSettings& Settings_;  // for the JSON summary and the score line
  bool Json_;                       // JSON objects instead of digit lines
  bool Several_;                    // lines start with "FILE: "
  int Status_ = ExitOk;             // worst status so far
};
