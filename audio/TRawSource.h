#pragma once
// Raw numbers without a header: the I/Q files radio tools write (.cf32,
// .cs16, .cu8) and the data half of a SigMF recording. The file holds
// frames of FrameBytes() each, back to back, from a file or a pipe; one that
// ends in the middle of a frame is truncated: its whole frames are read,
// and the Shortfall counts the cut one as missing.

#include <memory>
#include <vector>

#include "TFrameSource.h"
#include "TSourceFile.h"
#include "TSampleType.h"

class TRawSource : public TFrameSource {
 public:
  // format names the kind of file in messages ("raw I/Q", "SigMF").
  TRawSource(std::unique_ptr<TSourceFile> input, const TSampleType& type, double sampleRate, const std::string& format);

  std::size_t Read(float* interleaved, std::size_t frames) override;
  // A regular file is read at positions without disturbing Read.
  bool CanReadAt() const noexcept override { return Input_->Size() >= 0; }
  std::size_t ReadAt(std::int64_t first, float* interleaved, std::size_t frames) override;

 private:
  // Bytes read from the input per step: large reads keep the system calls few.
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

  std::unique_ptr<TSourceFile> Input_;
  TSampleType Type_;                  // how the numbers are stored
  std::vector<unsigned char> Bytes_;  // kBlockBytes of input, decoded frame by frame
  std::vector<unsigned char> AtBytes_;  // ReadAt's own block, so that Read's partial frame stays
  std::size_t Held_ = 0;              // bytes of a partial frame carried to the next step
  std::int64_t Total_ = 0;            // bytes read so far
};
