// The transform and the polar conversion.
//
//   A[k] = 1/N * sum_{n=0}^{N-1} x[n] e^(+j 2 pi n k / N),  k = 0 .. N-1
//
// Radix-2 decimation in frequency driven entirely by the tables InitFFT
// built: each butterfly takes its index pair and its three twiddle terms
// (sin t, cos t - sin t, cos t + sin t) from the tables and forms
//   S = u + v,  D = u - v,  Y = D e^(j t)
// with three multiplications. Stage 1 reads the caller's array, the middle
// stages work in WorkArray, and the last stage stores S / N and Y / N at the
// bit-reversed positions of the caller's array, which leaves the result in
// natural order without a separate reordering pass.

#include <cmath>
#include <cstddef>

#include "FFTStage.h"
#include "FFTTables.h"
#include "Fourier.h"

namespace Fourier {

namespace {

// True when the tables describe a transform of the current FFTSize: not
// before the first InitFFT, not after DoneFFT.
bool TablesReady() noexcept {
  if (FFTSize < 2 || FFTOrder == 0) return false;
  const std::size_t n = static_cast<std::size_t>(FFTSize);
  const std::size_t half = n / 2;
  return BitRevTable.size() == n && WorkArray.size() >= n &&
         PairTable.size() == (FFTOrder + 1u) * kPairRows * half &&
         TwiddleTable.size() == (FFTOrder + 1u) * kTwiddleRows * half &&
         StageLayoutTable.size() == FFTOrder + 1u;
}

}  // namespace

void FFT(TArrComplex& a) {
  if (!TablesReady() || a.size() < static_cast<std::size_t>(FFTSize)) return;

  const std::size_t n = static_cast<std::size_t>(FFTSize);
  const std::size_t half = n / 2;
  const std::size_t last = FFTOrder;
  // N is a power of two, so multiplying by 1/N is exact scaling and gives
  // the same doubles as dividing by N, at a fraction of the cost.
  const double invN = 1.0 / static_cast<double>(n);
  TComplex* const out = a.data();
  TComplex* const work = WorkArray.data();

  for (std::size_t s = 1; s <= last; ++s) {
    // Row pointers are taken once per stage, so the butterfly loops walk
    // five contiguous rows with no index arithmetic and no bounds checks;
    // the stage's layout flag picks the loop.
    const StageRows rows{PairTable.data() + PairIndex(s, 0, 0, half),
                         PairTable.data() + PairIndex(s, 1, 0, half),
                         TwiddleTable.data() + TwiddleIndex(s, 0, 0, half),
                         TwiddleTable.data() + TwiddleIndex(s, 1, 0, half),
                         TwiddleTable.data() + TwiddleIndex(s, 2, 0, half),
                         static_cast<StageLayout>(StageLayoutTable[s])};
    const TComplex* const src = (s == 1) ? out : work;
    if (s < last) {
      RunMiddleStage(rows, half, src, work);
    } else {
      RunLastStage(rows, half, src, out, BitRevTable.data(), invN);
    }
  }
}

void ToPolar(TComplex* a) {
  for (std::int32_t i = 0; i < FFTSize; ++i) {
    const double re = a[i].Re;
    const double im = a[i].Im;
    a[i].Re = std::sqrt(re * re + im * im);
    a[i].Im = std::atan2(im, re);
  }
}

}  // namespace Fourier
