#include "TRecordingInfo.h"

#include <cstdio>

std::string TRecordingInfo::Describe() const {
  std::string layout = ComplexData     ? "complex"
                       : Channels == 1 ? "mono"
                       : Channels == 2 ? "stereo"
                                       : std::to_string(Channels) + " channels";
  // Whole rates print as integers; a fractional one (SigMF allows it) keeps its digits.
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.10g", SampleRate);
  return Format + ", " + layout + ", " + rate + " Hz, " + Subtype;
}
