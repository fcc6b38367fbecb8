#pragma once
// What one run of the generator makes: the signal, and the files it goes to
// in which format (RunGenJob writes them).

#include <optional>
#include <string>

#include "TChannelSettings.h"
#include "TPassSettings.h"
#include "TPskSettings.h"

enum class TGenFormat {
  Wav16,  // PCM 16-bit WAV (at 8000 Hz mono: the receiver's canonical 44-byte file)
  Wav24,  // PCM 24-bit WAV
  Wav32,  // PCM 32-bit WAV
  Float,  // 32-bit float WAV, full scale 1.0
  Flac,   // 16-bit FLAC
  Cf32,   // raw interleaved I/Q, float32 little-endian, full scale 1.0 (complex output only)
  Cu8,    // raw interleaved I/Q, unsigned bytes centred on 128 (complex output only)
};

struct TGenJob {
  TPskSettings Signal;
  std::optional<TChannelSettings> RadioChannel;  // the radio channel between sender and recording; none: a direct line
  TPassSettings Pass;             // bursts, Doppler, the receiver's filter; plain by default
  std::string Output;             // the recording's path; "-" for standard output
  std::string DigitsPath;         // the digits' path, "-" for standard output; empty for none
  TGenFormat Format = TGenFormat::Wav16;
  int Channels = 1;               // channels in the file (2 for complex output: I, Q)
  int SignalChannel = 1;          // the channel with the signal, 1-based; 0 for every channel
  std::string CompanionPath;      // what the digits carry (frames, text), beside the digits; empty for none
  std::string Companion;          // its content
};
