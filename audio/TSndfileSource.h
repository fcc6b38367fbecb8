#pragma once
// Audio files through libsndfile: WAV in its forms (PCM 8 to 32 bits,
// float, the extensible header, any chunks around the data), RF64, W64,
// FLAC, Ogg Vorbis and Opus, AIFF, MP3 and whatever else the installed
// library reads, from a file or a pipe.
//
// A file whose data ends before its header says is truncated: a WAV or AIFF
// whose data chunk claims more bytes than follow it is refused when it is
// opened, anything else when a read comes up short of the frame count or
// the decoder reports an error.

#include <sndfile.h>

#include <memory>

#include "TFrameSource.h"
#include "TSourceFile.h"

class TSndfileSource : public TFrameSource {
 public:
  // Takes over input; throws EAudioError for a file libsndfile cannot read.
  explicit TSndfileSource(std::unique_ptr<TSourceFile> input);
  ~TSndfileSource() override;

  std::size_t Read(float* interleaved, std::size_t frames) override;
  bool ExactInt16() const noexcept override { return ExactInt16_; }
  std::size_t Read(std::int16_t* interleaved, std::size_t frames) override;

 private:
  // After a short read: the end of the file, or an error or a truncation.
  void CheckEnd(std::size_t got, std::size_t asked);

  std::unique_ptr<TSourceFile> Input_;  // owns the descriptor libsndfile reads
  SNDFILE* File_;                      // open libsndfile handle
  bool ExactInt16_;                    // 8-bit or 16-bit PCM
  std::int64_t Done_ = 0;              // frames read so far
};

// Whether this system's libsndfile reads the given major format
// (SF_FORMAT_MPEG, SF_FORMAT_OGG, ...): builds differ in what they offer.
bool SndfileReads(int majorFormat);
