#pragma once
// What a recording is, as its file says: for messages ("WAV, stereo,
// 44100 Hz, 16-bit") and for the consumer's choices.

#include <cstdint>
#include <string>

struct TRecordingInfo {
  std::string Format;        // container: "WAV", "FLAC", "Ogg", "AIFF", "MP3", "raw I/Q", "SigMF", ...
  std::string Subtype;       // sample coding: "16-bit", "24-bit", "32-bit float", "Vorbis", "cf32_le", ...
  int Channels = 1;          // channels in the file; I/Q data (ComplexData) counts as one channel
  bool ComplexData = false;  // the file itself holds I/Q pairs (raw I/Q, complex SigMF)
  double SampleRate = 0.0;   // Hz
  std::int64_t Frames = -1;  // samples per channel; -1 where the file cannot say (a pipe)

  // "WAV, stereo, 44100 Hz, 16-bit"; "raw I/Q, complex, 250000 Hz, cf32_le".
  std::string Describe() const;
};

// A rate for messages: "48000 Hz"; a fractional one (SigMF allows it) keeps its digits.
std::string RateText(double hz);
