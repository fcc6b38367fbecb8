#pragma once
// What the user told the reader about a recording; everything else comes
// from the file itself.

#include <optional>
#include <string>

#include "base/SampleRates.h"

struct TReadOptions {
  // 1-based channel to read (1 = left); 0: a mono file's one channel, a
  // stereo file's mean.
  int Channel = 0;
  // A two-channel file is complex baseband: channel 1 = I, channel 2 = Q.
  bool Iq = false;
  // Hz, for raw I/Q, which carries none; a file that states its own must agree.
  std::optional<double> SampleRate;
  // "cf32", "cs16", "cu8" or a SigMF datatype, for raw I/Q whose name does
  // not say (a pipe); empty: by the name.
  std::string RawType;
  // The container the file must be ("wav", "flac", "ogg", ...: the first word
  // of TRecordingInfo::Format in lower case), read as such whatever its
  // name; empty: by the name and the file's own header.
  std::string Container;
};
