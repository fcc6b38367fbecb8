#pragma once
// korvane-demod's command line: the options taken as texts from argv, then
// read into the run they ask for (DemodOptions.h), without running anything.

#include <optional>
#include <string>

#include "DemodOptions.h"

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
