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
         TwiddleTable.size() == (FFTOrder + 1u) * kTwiddleRows * half;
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
  const std::uint16_t* const bitRev = BitRevTable.data();

  for (std::size_t s = 1; s <= last; ++s) {
    // Row pointers are taken once per stage; the butterfly loop then walks
    // five contiguous rows with no index arithmetic of its own.
    const std::uint16_t* const first = PairTable.data() + PairIndex(s, 0, 0, half);
    const std::uint16_t* const second = PairTable.data() + PairIndex(s, 1, 0, half);
    const double* const sinRow = TwiddleTable.data() + TwiddleIndex(s, 0, 0, half);
    const double* const cmsRow = TwiddleTable.data() + TwiddleIndex(s, 1, 0, half);
    const double* const cpsRow = TwiddleTable.data() + TwiddleIndex(s, 2, 0, half);
    const TComplex* const src = (s == 1) ? out : work;
    TComplex* const dst = (s == last) ? out : work;
    const bool isLast = (s == last);

    for (std::size_t k = 0; k < half; ++k) {
      const std::size_t i1 = first[k];
      const std::size_t i2 = second[k];
      const TComplex u = src[i1];
      const TComplex v = src[i2];
      const double sRe = u.Re + v.Re;
      const double sIm = u.Im + v.Im;
      const double dRe = u.Re - v.Re;
      const double dIm = u.Im - v.Im;
      const double t = dRe - dIm;
      const double m = t * sinRow[k];
      const double yRe = dRe * cmsRow[k] + m;
      const double yIm = dIm * cpsRow[k] + m;
      if (isLast) {
        dst[bitRev[i1]] = TComplex{sRe * invN, sIm * invN};
        dst[bitRev[i2]] = TComplex{yRe * invN, yIm * invN};
      } else {
        dst[i1] = TComplex{sRe, sIm};
        dst[i2] = TComplex{yRe, yIm};
      }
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
