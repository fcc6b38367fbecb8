/*
 * Puts a recording's properties into one line of text for messages.
 */
#include "TRecordingInfo.h"

#include <cstdio>

std::string TRecordingInfo::Describe() const {
  std::string layout = ComplexData     ? "complex"
                       : Channels == 1 ? "mono"
                       : Channels == 2 ? "stereo"
                                       : std::to_string(Channels) + " channels";
  return Format + ", " + layout + ", " + RateText(SampleRate) + ", " + Subtype;
}

std::string RateText(double hz) {
  char text[32];
  // %g drops trailing zeros, so 44100.0 prints as "44100 Hz" and 0.5 as "0.5 Hz".
  std::snprintf(text, sizeof text, "%.10g Hz", hz);
  return text;
}
