#pragma once
// Where a command-line run gets its recording: a regular file through the
// recording loader (its rules and messages, as in the window), or "-",
// a pipe, a FIFO or a device read as a stream to its end and decoded in
// memory by the same loader. Opening never blocks.

#include <string>

#include "app/RecordingLoader.h"
#include "app/TMainState.h"

struct TInputLoad {
  TLoadOutcome Outcome = TLoadOutcome::Refused;
  std::string Found;  // for a refused recording, what it is: "stereo, 44100 Hz, 16-bit"
};

// The load handler's changes to state, as OpenRecording makes them. Throws
// EInOutError with the loader's texts.
TInputLoad LoadInput(TMainState& state, const std::string& path);
