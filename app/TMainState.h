#pragma once
// The program's shared state: the loaded recording and the parameters of the
// latest run. One instance lives as long as the window (or the command-line
// job); the receiver chain of a run is not part of it.

#include <cstdint>
#include <string>

#include "dsp/ClassicRecording.h"

struct TMainState {
  std::int32_t SampleRate = 0;        // Hz; 8000 once a recording has been accepted
  double CarrierFreq = 0.0;           // Hz, read from the carrier field at each run
  double SymbolRate = 0.0;            // baud, read from the rate field at each run
  TSampleVector Samples;              // the recording
  std::int32_t SampleCount = 0;       // samples, from the data chunk (or the file size)
  std::string FileName;               // full path of the file last chosen
  std::string LastDir;                // folder in which the open dialog starts
};
