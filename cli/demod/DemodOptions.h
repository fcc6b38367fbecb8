#pragma once
// korvane-demod's command line: what a run is asked to do, read from argv
// without running anything, so that every option rule can be tested without
// a process.

#include <optional>
#include <string>
#include <vector>

#include "DemodJob.h"

struct TDemodOptions {
  TDemodSettings Settings;              // everything a file's run needs except its reference
  std::vector<std::string> Files;       // recordings, in the order given; at least one
  std::vector<std::string> References;  // none, one for every file, or one per file
  bool Json = false;                    // a JSON object per file instead of the digit lines
  unsigned Jobs = 1;                    // files worked on at once, >= 1
};

// What the command line asks for: a run with Options, or (no Options) an exit
// with Status after printing Out on stdout (help) and Err on stderr (a usage
// error).
struct TDemodCommand {
  std::optional<TDemodOptions> Options;
  int Status = ExitOk;
  std::string Out;
  std::string Err;
};

// Reads argv[1..argc-1]; argv[0] is the program's name.
TDemodCommand ParseDemodCommand(int argc, const char* const* argv);
