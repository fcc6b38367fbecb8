#pragma once
// What to tell a user whose recording the classic receiver refused: which
// option reads it and what the recording reader sees in it, or why that
// reader would refuse it too.

#include <string>

#include "audio/TReadOptions.h"

// One line to add below the classic refusal, starting with a line break:
//   "\n--resample reads it as WAV, stereo, 44100 Hz, 16-bit."
//   "\nIt is raw I/Q data (cf32_le), which needs the coherent receiver."
//   "\nIt is I/Q data (SigMF, complex, 48000 Hz, ci16_le), which needs the coherent receiver."
//   "\n--resample cannot read it either: 3 channels; choose one with --channel"
// options are the user's channel, I/Q and rate choices. Opens path again, so
// only for a regular file. Never throws.
std::string RefusalHint(const std::string& path, const TReadOptions& options);
