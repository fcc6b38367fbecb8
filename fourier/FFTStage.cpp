// The butterfly loops of one stage, in two forms that give the same doubles
// bit for bit: both carry out the same IEEE double operations in the same
// order on each value; only how many values share an instruction differs.
//
// - One by one: the plain form, used on every processor and for the
//   butterflies left over when N/2 is not a multiple of four.
// - AVX, when the processor has it (checked once at start-up; the rest of
//   the program stays at the base instruction set): four butterflies per
//   loop pass, one per register lane. It took the 1024-point transform
//   from 6.6 to 5.0 us in bench_fourier (5.2x to 4.0x FFTW's estimate plan).
//   A one-complex-per-SSE2-register form gained nothing over the plain one
//   and was dropped. What is left is mostly the table look-ups and the
//   128-bit loads and stores at table-given indices, about 14 instructions
//   per butterfly.

#include "FFTStage.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORVANE_FOURIER_X86 1
#endif

namespace Fourier {

namespace {

// Butterflies k = begin .. half - 1, one at a time.
template <bool Last>
void StageOneByOne(const StageRows& rows, std::size_t begin, std::size_t half,
                   const TComplex* src, TComplex* dst, const std::uint16_t* bitRev,
                   double invN) noexcept {
  for (std::size_t k = begin; k < half; ++k) {
    const std::size_t i1 = rows.first[k];
    const std::size_t i2 = rows.second[k];
    const TComplex u = src[i1];
    const TComplex v = src[i2];
    const double sRe = u.Re + v.Re;
    const double sIm = u.Im + v.Im;
    const double dRe = u.Re - v.Re;
    const double dIm = u.Im - v.Im;
    const double t = dRe - dIm;
    const double m = t * rows.sinT[k];
    const double yRe = dRe * rows.cosMinusSin[k] + m;
    const double yIm = dIm * rows.cosPlusSin[k] + m;
    if constexpr (Last) {
      dst[bitRev[i1]] = TComplex{sRe * invN, sIm * invN};
      dst[bitRev[i2]] = TComplex{yRe * invN, yIm * invN};
    } else {
      dst[i1] = TComplex{sRe, sIm};
      dst[i2] = TComplex{yRe, yIm};
    }
  }
}

#if defined(KORVANE_FOURIER_X86)

// Butterflies 0 .. 4 floor(half / 4) - 1, four per pass; returns where it
// stopped. The four u (and the four v) are loaded as (Re, Im) pairs and
// unpacked into a register of real parts and one of imaginary parts, lane q
// holding butterfly k + q, so the arithmetic below is the one-by-one form
// letter for letter, and the twiddle rows load straight into lanes. The
// results are interleaved back into (Re, Im) pairs for the stores.
template <bool Last>
__attribute__((target("avx"))) std::size_t StageByFours(const StageRows& rows, std::size_t half,
                                                        const TComplex* src, TComplex* dst,
                                                        const std::uint16_t* bitRev,
                                                        double invN) noexcept {
  const __m256d scale = _mm256_set1_pd(invN);
  std::size_t k = 0;
  for (; k + 4 <= half; k += 4) {
    const std::size_t a1 = rows.first[k], a2 = rows.second[k];
    const std::size_t b1 = rows.first[k + 1], b2 = rows.second[k + 1];
    const std::size_t c1 = rows.first[k + 2], c2 = rows.second[k + 2];
    const std::size_t d1 = rows.first[k + 3], d2 = rows.second[k + 3];
    // (a, c) and (b, d) pairs: unpacking them gives lanes a, b, c, d.
    const __m256d uAC = _mm256_loadu2_m128d(&src[c1].Re, &src[a1].Re);
    const __m256d uBD = _mm256_loadu2_m128d(&src[d1].Re, &src[b1].Re);
    const __m256d vAC = _mm256_loadu2_m128d(&src[c2].Re, &src[a2].Re);
    const __m256d vBD = _mm256_loadu2_m128d(&src[d2].Re, &src[b2].Re);
    const __m256d uRe = _mm256_unpacklo_pd(uAC, uBD);
    const __m256d uIm = _mm256_unpackhi_pd(uAC, uBD);
    const __m256d vRe = _mm256_unpacklo_pd(vAC, vBD);
    const __m256d vIm = _mm256_unpackhi_pd(vAC, vBD);

    __m256d sRe = _mm256_add_pd(uRe, vRe);
    __m256d sIm = _mm256_add_pd(uIm, vIm);
    const __m256d dRe = _mm256_sub_pd(uRe, vRe);
    const __m256d dIm = _mm256_sub_pd(uIm, vIm);
    const __m256d t = _mm256_sub_pd(dRe, dIm);
    const __m256d m = _mm256_mul_pd(t, _mm256_loadu_pd(rows.sinT + k));
    __m256d yRe = _mm256_add_pd(_mm256_mul_pd(dRe, _mm256_loadu_pd(rows.cosMinusSin + k)), m);
    __m256d yIm = _mm256_add_pd(_mm256_mul_pd(dIm, _mm256_loadu_pd(rows.cosPlusSin + k)), m);
    if constexpr (Last) {
      sRe = _mm256_mul_pd(sRe, scale);
      sIm = _mm256_mul_pd(sIm, scale);
      yRe = _mm256_mul_pd(yRe, scale);
      yIm = _mm256_mul_pd(yIm, scale);
    }

    // Back to (Re, Im) pairs: the low halves are butterflies a and b, the
    // high halves c and d.
    const __m256d sAC = _mm256_unpacklo_pd(sRe, sIm);
    const __m256d sBD = _mm256_unpackhi_pd(sRe, sIm);
    const __m256d yAC = _mm256_unpacklo_pd(yRe, yIm);
    const __m256d yBD = _mm256_unpackhi_pd(yRe, yIm);
    if constexpr (Last) {
      _mm256_storeu2_m128d(&dst[bitRev[c1]].Re, &dst[bitRev[a1]].Re, sAC);
      _mm256_storeu2_m128d(&dst[bitRev[d1]].Re, &dst[bitRev[b1]].Re, sBD);
      _mm256_storeu2_m128d(&dst[bitRev[c2]].Re, &dst[bitRev[a2]].Re, yAC);
      _mm256_storeu2_m128d(&dst[bitRev[d2]].Re, &dst[bitRev[b2]].Re, yBD);
    } else {
      _mm256_storeu2_m128d(&dst[c1].Re, &dst[a1].Re, sAC);
      _mm256_storeu2_m128d(&dst[d1].Re, &dst[b1].Re, sBD);
      _mm256_storeu2_m128d(&dst[c2].Re, &dst[a2].Re, yAC);
      _mm256_storeu2_m128d(&dst[d2].Re, &dst[b2].Re, yBD);
    }
  }
  return k;
}

// Decided once, at start-up; the explicit init makes the answer safe even if
// this runs before the compiler's own feature probe.
const bool kHasAvx = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}();

#endif

template <bool Last>
void RunStage(const StageRows& rows, std::size_t half, const TComplex* src, TComplex* dst,
              const std::uint16_t* bitRev, double invN) noexcept {
  std::size_t k = 0;
#if defined(KORVANE_FOURIER_X86)
  if (kHasAvx) k = StageByFours<Last>(rows, half, src, dst, bitRev, invN);
#endif
  StageOneByOne<Last>(rows, k, half, src, dst, bitRev, invN);
}

}  // namespace

void RunMiddleStage(const StageRows& rows, std::size_t half, const TComplex* src,
                    TComplex* dst) noexcept {
  RunStage<false>(rows, half, src, dst, nullptr, 1.0);
}

void RunLastStage(const StageRows& rows, std::size_t half, const TComplex* src, TComplex* dst,
                  const std::uint16_t* bitRev, double invN) noexcept {
  RunStage<true>(rows, half, src, dst, bitRev, invN);
}

}  // namespace Fourier
