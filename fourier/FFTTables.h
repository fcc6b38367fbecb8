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
//
// StageLayoutTable records, per stage, a pattern InitFFT found in that
// stage's pair rows, so that the transform can load neighbouring elements
// together instead of one table-given index at a time. The pattern is read
// from the finished pair table and checked for every butterfly of the stage;
// the transform only ever reads the flag.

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
extern std::vector<std::uint8_t> StageLayoutTable;  // FFTOrder + 1 StageLayout values

// How the butterflies of one stage lie in the element array (first and
// second are the stage's two pair rows).
enum StageLayout : std::uint8_t {
  kScattered = 0,   // no pattern: each element at its own table-given index
  kRunsOfTwo = 1,   // for every even k: first[k + 1] = first[k] + 1 and
                    // second[k + 1] = second[k] + 1
  kRunsOfFour = 2,  // for every k a multiple of 4 and q = 1, 2, 3:
                    // first[k + q] = first[k] + q and second[k + q] = second[k] + q
  kNeighboursPairedAcross = 3,  // N/2 even, and for every k < N/4 with j = k + N/4:
                                // second[k] = first[k] + 1, second[j] = first[j] + 1,
                                // BitRevTable[first[j]] = BitRevTable[first[k]] + 1 and
                                // BitRevTable[second[j]] = BitRevTable[second[k]] + 1
};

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
