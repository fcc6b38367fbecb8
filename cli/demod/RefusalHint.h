#pragma once
// What to tell a user whose recording the classic receiver refused: what the
// file actually is and which option reads it, when the recording reader can
// read it; or why that reader would refuse it too.

#include <string>

#include "audio/TReadOptions.h"

// One line to add below the classic refusal, starting with a line break:
//   "\nThe file is WAV, stereo, 44100 Hz, 16-bit; --resample reads it."
//   "\nThe file is raw I/Q, complex, 48000 Hz, cf32_le; I/Q data needs the coherent receiver."
//   "\n--resample cannot read it either: 3 channels; choose one with --channel"
// options are the user's channel, I/Q and rate choices. Never throws.
std::string RefusalHint(const std::string& path, const TReadOptions& options);
