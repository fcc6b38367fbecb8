#pragma once
// Where a command-line run gets its recording: the recording loader shared
// with the window, asked to read pipes, FIFOs and devices as streams to
// their end (opening never blocks), and "-" for standard input.

#include <string>

#include "app/RecordingLoader.h"
#include "app/TMainState.h"

struct TInputLoad {
  TLoadOutcome Outcome = TLoadOutcome::Refused;
  std::string Found;      // for a refused recording, what it is: "stereo, 44100 Hz, 16-bit"
  bool Regular = false;   // a regular file (not "-"), which can be looked at again
  std::string Shortfall;  // for an accepted cut file, what it lacks (as the recording reader says it); "" when whole
};

// The load handler's changes to state, as OpenRecording makes them. Throws
// EInOutError with the loader's texts.
TInputLoad LoadInput(TMainState& state, const std::string& path);
