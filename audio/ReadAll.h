#pragma once
// Reading a freshly opened reader to its end into one vector.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "TAudioReader.h"

// Reads every remaining sample into samples, sized once when the file says
// how long it is, and grown by half as much again when it does not (a pipe).
template <typename T, typename Alloc>
inline void ReadAll(TAudioReader& reader, std::vector<T, Alloc>& samples) {
  constexpr std::size_t kMinStep = std::size_t{1} << 16;
  const std::int64_t frames = reader.Info().Frames;
  const bool known = frames >= 0;
  std::size_t size = 0;
  samples.resize(known ? static_cast<std::size_t>(frames) : kMinStep);
  for (;;) {
    if (size == samples.size()) {
      if (known) break;
      samples.resize(size + std::max(kMinStep, size / 2));
    }
    const std::size_t got = reader.Read(std::span<T>(samples.data() + size, samples.size() - size));
    if (got == 0) break;
    size += got;
  }
  if (size == samples.size()) return;
  samples.resize(size);
  samples.shrink_to_fit();
}
