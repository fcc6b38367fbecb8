#pragma once
// One stage of the table-driven transform: the butterflies k = 0 .. N/2 - 1
// of stage s, taken in table order from the stage's five table rows.
//
// For butterfly k with u = src[first[k]], v = src[second[k]]:
//   S = u + v,  D = u - v,  T = D.Re - D.Im,  M = T sin t
//   Y.Re = D.Re (cos t - sin t) + M,  Y.Im = D.Im (cos t + sin t) + M
// which is Y = D e^(j t) with three multiplications. A middle stage stores S
// and Y back at the same two indices of dst; the last stage stores S / N and
// Y / N at their bit-reversed indices.

#include <cstddef>
#include <cstdint>

#include "FFTTables.h"
#include "TComplex.h"

namespace Fourier {

struct StageRows {
  const std::uint16_t* first;   // index of each butterfly's first element, N/2 entries
  const std::uint16_t* second;  // index of each butterfly's second element, N/2 entries
  const double* sinT;           // sin t, N/2 entries
  const double* cosMinusSin;    // cos t - sin t, N/2 entries
  const double* cosPlusSin;     // cos t + sin t, N/2 entries
  StageLayout layout;           // how the stage's pairs lie, as InitFFT found it
};

// A stage before the last. src and dst may be the same array: each butterfly
// reads both its elements before it writes, and no two butterflies of a
// stage share an element.
void RunMiddleStage(const StageRows& rows, std::size_t half, const TComplex* src,
                    TComplex* dst) noexcept;

// The last stage: results times invN (exactly 1/N, N a power of two) go to
// dst[bitRev[index]].
void RunLastStage(const StageRows& rows, std::size_t half, const TComplex* src, TComplex* dst,
                  const std::uint16_t* bitRev, double invN) noexcept;

}  // namespace Fourier
