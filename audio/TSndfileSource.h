#pragma once
// Audio files through libsndfile: WAV in its forms (PCM 8 to 32 bits,
// float, the extensible header, any chunks around the data), RF64, W64,
// FLAC, Ogg Vorbis and Opus, AIFF, MP3 and whatever else the installed
// library reads, from a file or a pipe.
//
// A stream (a pipe, a FIFO, a device) is read through a TStreamSpool, so
// every format reads from a pipe exactly as from a file. Formats whose
// header declares the length of their data (WAV, RF64, AIFF, AU, CAF,
// FLAC) are read from the stream only as far as the decoder asks, so that
// length ends the reading; the others (Ogg, MP3, W64, ...) look for their
// end first, so the whole stream is spooled before they are opened.
//
// A file whose data ends before its header says (a WAV or AIFF whose data
// chunk claims more bytes than follow it, a stream that ends early, a
// decoder that fails on the way) is read up to there; Shortfall says how
// many frames are missing. A data chunk size of 0 or 0xFFFFFFFF is a
// writer's placeholder for "unknown" (a recording written to a pipe), no
// promise.

#include <sndfile.h>

#include <exception>
#include <memory>
#include <string>

#include "TFrameSource.h"
#include "TSourceFile.h"
#include "TStreamSpool.h"

class TSndfileSource : public TFrameSource {
 public:
  // Takes over input; throws EAudioError for a file libsndfile cannot read.
  // A stream is spooled up to `limit` bytes (see InputLimit).
  TSndfileSource(std::unique_ptr<TSourceFile> input, std::int64_t limit);
  ~TSndfileSource() override;

  std::size_t Read(float* interleaved, std::size_t frames) override;
  bool ExactInt16() const noexcept override { return ExactInt16_; }
  std::size_t Read(std::int16_t* interleaved, std::size_t frames) override;

 private:
  // After a short read: the end of the file, or an error or a truncation.
  void CheckEnd(std::size_t got, std::size_t asked);

  // libsndfile's view of a spooled stream (its virtual I/O).
  struct TStreamView {
    TStreamSpool* Spool = nullptr;  // the bytes
    std::int64_t Position = 0;      // where the next read starts
    bool OpenEnded = false;         // the length is not asked of the stream: its header's sizes end it
    std::exception_ptr Failure;     // what a call from libsndfile could not throw
  };
  struct TStreamIo;
  void RethrowStreamFailure();
  // The decoder has taken every byte of the input.
  bool InputConsumed() const;

  std::unique_ptr<TSourceFile> Input_;   // a file, whose descriptor libsndfile reads
  std::unique_ptr<TStreamSpool> Spool_;  // or a stream, through this
  TStreamView View_;                     // the stream as libsndfile reads it
  std::string Name_;                     // for messages
  SNDFILE* File_;                        // open libsndfile handle
  bool ExactInt16_;                      // 8-bit or 16-bit PCM
  std::int64_t Promised_ = 0;            // frames the header promised; 0 where it did not say
  std::int64_t Done_ = 0;                // frames read so far
  bool Ended_ = false;                   // a read came up short
};

// Whether this system's libsndfile reads the given major format
// (SF_FORMAT_MPEG, SF_FORMAT_OGG, ...): builds differ in what they offer.
bool SndfileReads(int majorFormat);
