#pragma once
// Raw complex baseband as radios record it: interleaved I, Q pairs, no
// header, either as 32-bit floats, little-endian, full scale 1.0 (the
// generator's 32768), or as unsigned bytes centred on 128 (what the
// cheapest receivers give: x / 32768 * 128 + 128, rounded and held to
// 0..255; the reader takes (u - 128) / 128 back).

#include <vector>

#include "TGenJob.h"
#include "TOutputFile.h"
#include "TSampleSink.h"

class TRawIqSink : public TSampleSink {
 public:
  // format: Cf32 or Cu8.
  TRawIqSink(TOutputFile& out, TGenFormat format) : Out_(out), Bytes_(format == TGenFormat::Cu8) {}
  void Write(std::span<const double> interleaved) override;
  void Finish() override {}

 private:
  TOutputFile& Out_;
  bool Bytes_;                        // unsigned bytes, else floats
  std::vector<unsigned char> Block_;  // the block as the file holds it
};
