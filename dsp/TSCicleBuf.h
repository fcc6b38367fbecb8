#pragma once
// TSCicleBuf: the delay line of the FIR filter and of the Hilbert transformer.
//
// A fixed ring of Size double slots, always treated as full (slots never
// written read as 0.0). Put advances the write position, then stores, so a
// fresh buffer puts its first sample at index 1 (index 0 when Size is 1).
// Get(offset) reads relative to the newest sample:
//   Get(0)            the newest sample
//   Get(-k), 0<k<Size the sample put k calls before the newest
//   Get(+k), 0<k<Size the same as Get(k - Size): Get(1) is the oldest held
//   Get(+-Size)       the same as Get(0)
// Offsets outside -Size..Size throw ERangeError and change nothing.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// The buffer's range error: "<offset> is not within the valid range of -Size..Size".
class ERangeError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

class TSCicleBuf {
 public:
  // Size slots, all 0.0. Throws std::invalid_argument unless Size >= 1.
  explicit TSCicleBuf(std::int32_t size);

  // Stores x as the newest sample.
  void Put(double x) noexcept {
    ++WritePos_;
    if (WritePos_ == Size_) WritePos_ = 0;
    Items_[static_cast<std::size_t>(WritePos_)] = x;
  }

  // The sample at offset from the newest; throws ERangeError outside -Size..Size.
  double Get(std::int32_t offset) const {
    if (offset > Size_ || offset < -Size_) ThrowRange(offset, Size_);
    return At(offset);
  }

  // Get without the range check, for owners whose offsets are in range by
  // construction (their per-sample code must not throw). -Size <= offset <= Size.
  double At(std::int32_t offset) const noexcept {
    // 64-bit so that offset + WritePos cannot overflow for any Size.
    std::int64_t index = std::int64_t{offset} + WritePos_;
    if (index >= Size_) index -= Size_;
    if (index < 0) index += Size_;
    return Items_[static_cast<std::size_t>(index)];
  }

  // The same as Put(x[0]), ..., Put(x[n-1]); only the last Size samples are
  // stored, the earlier ones just advance the write position.
  void PutBlock(const double* x, std::int32_t n) noexcept;

  // Writes the newest count samples to dst in the order they were put (oldest
  // first): dst[count-1] = Get(0), dst[count-2] = Get(-1), ... 0 <= count <= Size.
  void CopyLatest(double* dst, std::int32_t count) const noexcept;

  std::int32_t Size() const noexcept { return Size_; }
  std::int32_t WritePos() const noexcept { return WritePos_; }

 private:
  [[noreturn]] static void ThrowRange(std::int32_t offset, std::int32_t size);

  std::int32_t Size_;          // number of slots, >= 1, fixed
  std::int32_t WritePos_;      // slot of the newest sample, 0 <= WritePos_ < Size_
  std::vector<double> Items_;  // the Size_ samples, 0.0 until written
};
