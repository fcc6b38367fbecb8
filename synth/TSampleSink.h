#pragma once
// Where the generator's samples go: one recording format. Samples arrive as
// interleaved frames in the generator's units (16-bit sample units: full
// scale 32768); each format converts them its own way.

#include <span>

class TSampleSink {
 public:
  virtual ~TSampleSink() = default;
  // Writes whole frames (channels samples each). Throws TWriteError.
  virtual void Write(std::span<const double> interleaved) = 0;
  // Completes the file after the last frame. Throws TWriteError.
  virtual void Finish() = 0;
};
