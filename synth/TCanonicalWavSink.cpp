/*
 * Writes the header on construction, then rounds and packs each block through two reused buffers.
 */
#include "TCanonicalWavSink.h"

#include "WavFile.h"

TCanonicalWavSink::TCanonicalWavSink(TOutputFile& out, std::uint64_t sampleCount) : Out_(out) {
  const auto header = WavHeader(sampleCount);
  Out_.Write(header.data(), header.size());
}

void TCanonicalWavSink::Write(std::span<const double> samples) {
  Pcm_.resize(samples.size());
  // Two bytes per sample: a block of 4096 samples takes 8192 bytes.
  Bytes_.resize(2 * samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) Pcm_[i] = RoundToPcm16(samples[i]);
  PutWavSamples(Pcm_, Bytes_.data());
  Out_.Write(Bytes_.data(), Bytes_.size());
}
