#pragma once
// Recordings for the second pass's tests: korvane-gen's signal as a sound
// card would record it, brought to baseband by the first pass's converter
// around the known carrier, with the estimate a perfect first pass would give.

#include <string>
#include <vector>

#include "coherent/CoherentReceiver.h"
#include "synth/PskGenerator.h"

namespace coherent {

struct TDemodTestSignal {
  TBaseband Baseband;
  TEstimate Estimate;                 // the true values (carrier without the offset)
  std::string Digits;                 // sent
  std::vector<double> SymbolCentres;  // input samples
};

// settings.SampleCount is set from the symbol count.
TDemodTestSignal MakeDemodTestSignal(TPskSettings settings, int symbols);
// The same through a radio channel (TChannelSettings.h).
TDemodTestSignal MakeDemodTestSignal(TPskSettings settings, int symbols, const TChannelSettings& channel);

// Decided digits compared with the sent ones (first `skip` left out), one
// rotation and lag for all, and with resynchronisation for the slips.
struct TDemodScore {
  long Errors = 0, Compared = 0, Slips = 0;
  int Rotation = 0, Lag = 0;
};
TDemodScore ScoreDemod(const std::string& decided, const std::string& sent, int phases, int skip);

}  // namespace coherent
