#pragma once
// Reading a freshly opened reader to its end into one vector.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "EAudioError.h"
#include "InputLimit.h"
#include "TAudioReader.h"
#include "base/PageAdvice.h"

// Reads every remaining sample into samples: room for all of them reserved
// once when the file says how long it is (grown as needed when it does not:
// a pipe, up to the input limit, past which an EAudioError refuses it). The reader fills a small block that stays in the cache and the
// block is appended: sizing the vector first would write every sample twice
// (zeros, then the samples), a whole recording's worth of memory traffic.
template <typename T, typename Alloc>
inline void ReadAll(TAudioReader& reader, std::vector<T, Alloc>& samples) {
  constexpr std::size_t kBlock = 4096;
  const std::int64_t frames = reader.Info().Frames;
  const bool known = frames >= 0;
  const std::size_t limit = known ? static_cast<std::size_t>(frames) : samples.max_size();
  samples.clear();
  if (known) {
    samples.reserve(limit);
    PrefaultCapacity(samples);
  }
  const std::size_t most = known ? limit : static_cast<std::size_t>(InputLimit()) / sizeof(T);
  std::array<T, kBlock> block;
  while (samples.size() < limit) {
    const std::size_t want = std::min(kBlock, limit - samples.size());
    const std::size_t got = reader.Read(std::span<T>(block.data(), want));
    if (got == 0) break;
    if (samples.size() + got > most) throw EAudioError(reader.Name(), BeyondLimitText(InputLimit()));
    if (samples.capacity() < samples.size() + got)  // doubling, as a vector grows, but never past the limit
      samples.reserve(std::min(std::max(2 * samples.capacity(), samples.size() + got), most));
    samples.insert(samples.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
  }
  if (samples.size() != samples.capacity()) samples.shrink_to_fit();
}
