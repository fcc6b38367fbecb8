#pragma once
// The receiver's own format, mono 16-bit 8000 Hz behind the canonical 44-byte
// header (WavFile.h), streamed: the length is known before the first sample,
// so the header goes first and nothing needs to seek. Each sample is rounded
// by RoundToPcm16, so the file holds exactly GeneratePsk's samples.

#include <cstdint>
#include <vector>

#include "TOutputFile.h"
#include "TSampleSink.h"

class TCanonicalWavSink : public TSampleSink {
 public:
  // Writes the header for sampleCount samples. Throws TWriteError.
  TCanonicalWavSink(TOutputFile& out, std::uint64_t sampleCount);
  void Write(std::span<const double> samples) override;
  void Finish() override {}

 private:
  TOutputFile& Out_;
  std::vector<std::int16_t> Pcm_;     // the block rounded
  std::vector<unsigned char> Bytes_;  // the block as the file holds it
};
