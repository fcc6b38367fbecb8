#pragma once
// Where the reader's frames come from: an audio file through libsndfile, or
// raw I/Q numbers. A frame is one sample of every channel, interleaved; I/Q
// data gives two values (I, Q) per frame.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "TRecordingInfo.h"

class TFrameSource {
 public:
  explicit TFrameSource(TRecordingInfo info) : Info_(std::move(info)) {}
  virtual ~TFrameSource() = default;
  TFrameSource(const TFrameSource&) = delete;
  TFrameSource& operator=(const TFrameSource&) = delete;

  const TRecordingInfo& Info() const noexcept { return Info_; }
  int ValuesPerFrame() const noexcept { return Info_.ComplexData ? 2 : Info_.Channels; }

  // Reads up to frames frames, ValuesPerFrame() floats each, full scale 1.0.
  // Fewer only at the end of the recording, 0 there. A file that ends
  // before its header says, or whose decoder fails on the way, ends there:
  // what came before is read, and Shortfall says what is missing. Throws
  // EAudioError when nothing at all can be read, and for a failing system.
  virtual std::size_t Read(float* interleaved, std::size_t frames) = 0;

  // True when Read(std::int16_t*) gives the stored samples exactly (16-bit
  // or 8-bit PCM): the fast path of the classic receiver's 16-bit input.
  virtual bool ExactInt16() const noexcept { return false; }
  // The same frames as 16-bit integers; only where ExactInt16().
  virtual std::size_t Read(std::int16_t* interleaved, std::size_t frames);

  // True when frames can also be read at any position (a raw file on disk),
  // beside the running Read and without moving it: a survey of the whole
  // recording before it is read through.
  virtual bool CanReadAt() const noexcept { return false; }
  // Up to frames frames from frame `first` on, as Read gives them; fewer
  // only at the end. Only where CanReadAt().
  virtual std::size_t ReadAt(std::int64_t first, float* interleaved, std::size_t frames);

  // What the recording lacks, known once a read has come up short: frames
  // the header promised beyond the end, or the decoder's words when it
  // failed rather than the data ending. None when Missing is 0 and Damage
  // empty.
  struct TShortfall {
    std::int64_t Read = 0;      // frames read before the end
    std::int64_t Missing = 0;   // frames promised and not there (a raw file's cut last frame counts as one)
    std::int64_t Promised = 0;  // frames the header promised; 0 where it did not say
    std::string Damage;         // the decoder's words; empty for a plain cut
  };
  const TShortfall& Shortfall() const noexcept { return Shortfall_; }

 protected:
  TRecordingInfo Info_;
  TShortfall Shortfall_;
};

// The warning for a shortfall: "truncated: 1500 of 4000 samples missing;
// the 2500 samples before are decoded", "damaged after 2500 samples (the
// decoder's words): ..."; "" for none.
std::string ShortfallNote(const TFrameSource::TShortfall& shortfall);
