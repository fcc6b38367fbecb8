#include "TRawSource.h"

#include <algorithm>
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
  if (size >= 0) Info_.Frames = size / static_cast<std::int64_t>(type.FrameBytes());
}

std::size_t TRawSource::Read(float* interleaved, std::size_t frames) {
  const std::size_t frameBytes = Type_.FrameBytes();
  const std::size_t valuesPerFrame = Type_.Complex ? 2 : 1;
  std::size_t done = 0;
  while (done < frames) {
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
      if (Held_ > 0 && Shortfall_.Missing == 0) {
        Shortfall_.Read = Total_ / static_cast<std::int64_t>(frameBytes);
        Shortfall_.Missing = 1;
      }
      break;
    }
  }
  return done;
}
