#pragma once
// Every format but the canonical one and raw I/Q, written by libsndfile:
// WAV with 16-, 24- or 32-bit integers or 32-bit floats, and 16-bit FLAC.
// 16-bit formats get the samples rounded by RoundToPcm16, exactly as the
// canonical file; the others the generator's value over 32768 (full scale
// 1.0), integers clipped at full scale by libsndfile.
//
// libsndfile completes a file's header by seeking back at the end, so when
// the output is not a new file of our own (standard output, a device, a
// pipe) it writes to an unlinked spool file first and Finish copies that out.

#include <sndfile.h>

#include <cstdint>
#include <vector>

#include "TGenJob.h"
#include "TOutputFile.h"
#include "TSampleSink.h"

class TSndfileSink : public TSampleSink {
 public:
  // format: any but the raw Cf32 and Cu8. Throws TWriteError when the file cannot be started.
  TSndfileSink(TOutputFile& out, TGenFormat format, int channels, int sampleRate);
  ~TSndfileSink() override;
  TSndfileSink(const TSndfileSink&) = delete;
  TSndfileSink& operator=(const TSndfileSink&) = delete;

  void Write(std::span<const double> interleaved) override;
  void Finish() override;

 private:
  [[noreturn]] void Fail(const char* reason) const;

  TOutputFile& Out_;
  bool Pcm16_;                     // rounded to 16 bits by us, not scaled
  int Channels_;
  int Spool_ = -1;                 // the spool file's descriptor, -1 when writing to Out_ directly
  SNDFILE* File_ = nullptr;
  std::vector<short> Pcm_;         // a block rounded to 16 bits
  std::vector<double> Scaled_;     // a block over 32768
};
