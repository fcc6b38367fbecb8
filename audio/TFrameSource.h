#pragma once
// Where the reader's frames come from: an audio file through libsndfile, or
// raw I/Q numbers. A frame is one sample of every channel, interleaved; I/Q
// data gives two values (I, Q) per frame.

#include <cstddef>
#include <cstdint>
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
  // Fewer only at the end of the recording, 0 there. Throws EAudioError for
  // a damaged or truncated file.
  virtual std::size_t Read(float* interleaved, std::size_t frames) = 0;

  // True when Read(std::int16_t*) gives the stored samples exactly (16-bit
  // or 8-bit PCM): the fast path of the classic receiver's 16-bit input.
  virtual bool ExactInt16() const noexcept { return false; }
  // The same frames as 16-bit integers; only where ExactInt16().
  virtual std::size_t Read(std::int16_t* interleaved, std::size_t frames);

 protected:
  TRecordingInfo Info_;
};
