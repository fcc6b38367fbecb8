/*
 * Turns headerless sample bytes into float frames along two separate paths. Read takes blocks in
 * sequence from Input_, decodes their whole frames and keeps the bytes of a split frame in Held_
 * for the next step. ReadAt uses pread with a buffer of its own, so it moves neither the file
 * position nor Held_.
 */
#include "TRawSource.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>


TRawSource::TRawSource(std::unique_ptr<TSourceFile> input, const TSampleType& type, double sampleRate,
                       const std::string& format)
    : TFrameSource(TRecordingInfo{}), Input_(std::move(input)), Type_(type), Bytes_(kBlockBytes) {
  Info_.Format = format;
  Info_.Subtype = type.Name();
  Info_.Channels = 1;
  Info_.ComplexData = type.Complex;
  Info_.SampleRate = sampleRate;
  const std::int64_t size = Input_->Size();
  // A negative size leaves Frames at -1. The division drops a cut last frame: 10 bytes of 4-byte
  // frames count as 2.
  if (size >= 0) Info_.Frames = size / static_cast<std::int64_t>(type.FrameBytes());
}

std::size_t TRawSource::Read(float* interleaved, std::size_t frames) {
  const std::size_t frameBytes = Type_.FrameBytes();
  const std::size_t valuesPerFrame = Type_.Complex ? 2 : 1;
  std::size_t done = 0;
  while (done < frames) {
    // The request covers whole frames and includes the bytes already held; Held_ is always below
    // one frame, so want - Held_ stays above zero.
    const std::size_t want = std::min((frames - done) * frameBytes, kBlockBytes - kBlockBytes % frameBytes);
    const std::size_t got = Input_->Read(Bytes_.data() + Held_, want - Held_);
    Total_ += static_cast<std::int64_t>(got);
    const std::size_t have = Held_ + got;
    const std::size_t whole = have / frameBytes;
    Type_.Decode(Bytes_.data(), whole * valuesPerFrame, interleaved + done * valuesPerFrame);
    done += whole;
    Held_ = have - whole * frameBytes;
    if (Held_ > 0) std::memmove(Bytes_.data(), Bytes_.data() + whole * frameBytes, Held_);
    if (have < want) {  // the input has ended
      // Held_ stays set after the end, so testing Missing keeps a later call from recording the
      // cut again.
      if (Held_ > 0 && Shortfall_.Missing == 0) {
        Shortfall_.Read = Total_ / static_cast<std::int64_t>(frameBytes);
        Shortfall_.Missing = 1;
      }
      break;
    }
  }
  return done;
}

std::size_t TRawSource::ReadAt(std::int64_t first, float* interleaved, std::size_t frames) {
  const std::size_t frameBytes = Type_.FrameBytes();
  const std::size_t valuesPerFrame = Type_.Complex ? 2 : 1;
  const std::size_t step = kBlockBytes / frameBytes;  // frames per read
  AtBytes_.resize(step * frameBytes);
  std::size_t done = 0;
  while (done < frames) {
    const std::size_t want = std::min(frames - done, step) * frameBytes;
    const auto at = static_cast<off_t>((first + static_cast<std::int64_t>(done)) * static_cast<std::int64_t>(frameBytes));
    std::size_t got = 0;
    while (got < want) {
      // pread may return less than asked before the end, so only 0 counts as the end.
      const ssize_t n = ::pread(Input_->Fd(), AtBytes_.data() + got, want - got, at + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ThrowSourceError(Input_->Name(), errno);
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    const std::size_t whole = got / frameBytes;
    Type_.Decode(AtBytes_.data(), whole * valuesPerFrame, interleaved + done * valuesPerFrame);
    done += whole;
    if (got < want) break;
  }
  return done;
}
