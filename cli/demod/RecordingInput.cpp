/*
 * Loads one recording into the program's state, from standard input or by path, and adds the text
 * a caller can print: what a refused recording is, or how much a cut one lacks.
 */
#include "RecordingInput.h"

#include <unistd.h>

#include "WavDescription.h"
#include "audio/TFrameSource.h"

TInputLoad LoadInput(TMainState& state, const std::string& path) {
  TInputLoad load;
  TFileStart start;
  if (path == "-") {
    TRecording recording;
    load.Outcome = ReadRecording(STDIN_FILENO, recording, &start);
    if (load.Outcome == TLoadOutcome::Accepted) TakeRecording(state, path, recording);
  } else {
    load.Outcome = OpenRecording(state, path, TStreams::Read, &start);
    load.Regular = start.Regular;
  }
  if (load.Outcome == TLoadOutcome::Refused)
    load.Found = DescribeWav(start);
  // With 1000 samples promised and 800 loaded, the note is built from 800, 200 and 1000.
  if (load.Outcome == TLoadOutcome::Accepted && start.Promised > 0)
    load.Shortfall = ShortfallNote({state.SampleCount, start.Promised - state.SampleCount, start.Promised, {}});
  return load;
}
