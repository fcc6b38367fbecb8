#pragma once
// Independent random streams from one user seed: the symbols, the noise and
// the channel's fading each draw from their own, so adding one never
// changes what another draws.

#include <cstdint>

// The seed of stream `stream` (splitmix64 finaliser over seed and stream).
inline std::uint64_t DeriveSeed(std::uint64_t seed, std::uint64_t stream) {
  std::uint64_t z = seed + stream * 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The streams in use.
inline constexpr std::uint64_t kSymbolStream = 1;
inline constexpr std::uint64_t kNoiseStream = 2;
inline constexpr std::uint64_t kFadingStream = 3;  // and one more per further path
