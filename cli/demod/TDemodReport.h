#pragma once
// korvane-demod's ordered report: each file's outcome, in argument order, as
// the digit line (or JSON object) on stdout and its messages on stderr, with
// the progress bar kept off every line written. Every line of a message
// names the program and the file: "korvane-demod: FILE: File not found".

#include <cstdio>
#include <string>

#include "DemodJob.h"
#include "TProgressBar.h"
#include "TStdout.h"

// What stdout holds for each file.
enum class TReportForm {
  Digits,    // the digit line
  Json,      // a JSON object
  NoDigits,  // nothing: the symbol log has standard output to itself
};

class TDemodReport {
 public:
  // several: more than one file, so each digit line starts with the file's
  // name. Names that hold a control character are shown quoted (ShownName).
  TDemodReport(TProgressBar& bar, TStdout& out, const TDemodSettings& settings, TReportForm form, bool several);

  // Reports one file's outcome; false once stdout can take no more.
  bool Add(const std::string& file, const TDemodOutcome& outcome);
  // The job's exit status: the worst of the files'.
  int Status() const noexcept { return Status_; }

 private:
  void Message(const std::string& about, const std::string& text);

  TProgressBar& Bar_;               // kept off every line
  TStdout& Out_;                    // results, every write checked
  const TDemodSettings& Settings_;  // for the JSON summary and the score line
  TReportForm Form_;                // what stdout holds per file
  bool Several_;                    // digit lines start with "FILE: "
  int Status_ = ExitOk;             // worst status so far
};
