#pragma once
// The transform's own tables. They belong to the unit: InitFFT fills them,
// FFT only reads them, DoneFFT empties all but WorkArray. The unit's files
// and the tests include this header; the rest of the program has no reason
// to look inside.
//
// The pair and twiddle tables are three-level, [stage s][row r][butterfly k],
// stored flat with k running fastest, so a stage's row is one contiguous run
// of N/2 entries and the transform walks every row front to back. Stage 0 is
// allocated but never filled or read; stages 1 .. FFTOrder are the transform.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "TComplex.h"

namespace Fourier {

extern std::vector<std::uint16_t> BitRevTable;  // FFTSize entries; entry i is BitReverse(i)
extern std::vector<std::uint16_t> PairTable;    // (FFTOrder + 1) x 2 x N/2 element indices:
                                                // row 0 first element, row 1 second element
extern std::vector<double> TwiddleTable;        // (FFTOrder + 1) x 3 x N/2: row 0 sin t,
                                                // row 1 cos t - sin t, row 2 cos t + sin t
extern TArrComplex WorkArray;                   // FFTSize values: stages 1 .. FFTOrder - 1

inline constexpr std::size_t kPairRows = 2;     // rows per stage in PairTable
inline constexpr std::size_t kTwiddleRows = 3;  // rows per stage in TwiddleTable

// Position of [s][r][k] in PairTable for a transform with `half` = N/2.
constexpr std::size_t PairIndex(std::size_t s, std::size_t r, std::size_t k,
                                std::size_t half) noexcept {
  return (s * kPairRows + r) * half + k;
}

// Position of [s][r][k] in TwiddleTable for a transform with `half` = N/2.
constexpr std::size_t TwiddleIndex(std::size_t s, std::size_t r, std::size_t k,
                                   std::size_t half) noexcept {
  return (s * kTwiddleRows + r) * half + k;
}

}  // namespace Fourier
