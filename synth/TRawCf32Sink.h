#pragma once
// Raw complex baseband as radios record it: interleaved I, Q pairs of 32-bit
// floats, little-endian, no header; full scale 1.0 (the generator's 32768).

#include <vector>

#include "TOutputFile.h"
#include "TSampleSink.h"

class TRawCf32Sink : public TSampleSink {
 public:
  explicit TRawCf32Sink(TOutputFile& out) : Out_(out) {}
  void Write(std::span<const double> interleaved) override;
  void Finish() override {}

 private:
  TOutputFile& Out_;
  std::vector<unsigned char> Bytes_;  // the block as the file holds it
};
