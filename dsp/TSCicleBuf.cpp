#include "TSCicleBuf.h"

#include <cstdio>
#include <cstring>

TSCicleBuf::TSCicleBuf(std::int32_t size) : Size_(size), WritePos_(0) {
  if (size < 1) {
    throw std::invalid_argument("TSCicleBuf: size " + std::to_string(size) +
                                " is outside the allowed range 1..2147483647");
  }
  Items_.assign(static_cast<std::size_t>(size), 0.0);
}

void TSCicleBuf::ThrowRange(std::int32_t offset, std::int32_t size) {
  char text[96];
  std::snprintf(text, sizeof text, "%d is not within the valid range of %d..%d", offset, -size, size);
  throw ERangeError(text);
}

void TSCicleBuf::PutBlock(const double* x, std::int32_t n) noexcept {
  if (n <= 0) return;
  // Samples that would be overwritten within this call are skipped; the
  // rest go in as at most two straight copies, x[i] to slot WritePos + 1 + i.
  const std::int32_t first = n > Size_ ? n - Size_ : 0;
  const std::int64_t start = (std::int64_t{WritePos_} + 1 + first) % Size_;
  const std::int64_t count = n - first;
  const std::int64_t tail = count < Size_ - start ? count : Size_ - start;  // up to the ring's end
  std::memcpy(&Items_[static_cast<std::size_t>(start)], x + first, sizeof(double) * static_cast<std::size_t>(tail));
  std::memcpy(Items_.data(), x + first + tail, sizeof(double) * static_cast<std::size_t>(count - tail));
  WritePos_ = static_cast<std::int32_t>((std::int64_t{WritePos_} + n) % Size_);
}

void TSCicleBuf::CopyLatest(double* dst, std::int32_t count) const noexcept {
  if (count <= 0) return;
  // The newest count samples end at WritePos_ and may wrap to the ring's end.
  const std::int32_t start = WritePos_ - count + 1;
  if (start >= 0) {
    std::memcpy(dst, &Items_[static_cast<std::size_t>(start)], sizeof(double) * static_cast<std::size_t>(count));
  } else {
    const std::int32_t tail = -start;  // samples taken from the end of the ring
    std::memcpy(dst, &Items_[static_cast<std::size_t>(Size_ - tail)], sizeof(double) * static_cast<std::size_t>(tail));
    std::memcpy(dst + tail, Items_.data(), sizeof(double) * static_cast<std::size_t>(WritePos_ + 1));
  }
}
