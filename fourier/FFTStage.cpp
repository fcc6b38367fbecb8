// The butterfly loops of one stage, in two forms that give the same doubles
// bit for bit: both carry out the same IEEE double operations in the same
// order on each value; only how many values share an instruction differs.
//
// - One by one: the plain form, used on every processor, for stages with no
//   pattern to use (N = 2) and for butterflies left over.
// - AVX, when the processor has it (checked once at start-up; the rest of
//   the program stays at the base instruction set): two butterflies per
//   256-bit register, kept as (Re, Im) pairs as they lie in memory. InitFFT
//   records per stage which butterflies have neighbouring elements
//   (StageLayoutTable); the loops here only read that flag and the tables.
//   Middle stages load and store two complex values at a time at the index
//   the table gives for every second or fourth butterfly; the last stage
//   pairs butterflies whose bit-reversed results are neighbours, so its
//   stores are whole 256-bit stores too.
//
// History, 1024-point transform in bench_fourier: the first AVX form, four
// butterflies per pass with one lane each and 128-bit loads and stores at
// the eight table-given indices, took it from 6.6 to 5.0 us (5.2x to 4.0x
// FFTW's estimate plan). Loading neighbours together took it from about
// 5.5 to 3.5 us (4.1x to 2.6x, on the quieter core of this machine); what is
// left is mostly the shuffles that spread the twiddle terms and the
// arithmetic itself. A one-complex-per-SSE2-register form gained nothing
// over the plain one and was dropped.

#include "FFTStage.h"

#include <cstdint>

#include "FFTTables.h"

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

// Two butterflies kept as they lie in memory: u = (u0, u1) and v = (v0, v1),
// each register (Re, Im, Re, Im), with their twiddle terms spread to match,
// sinPair = (sin t0, sin t0, sin t1, sin t1) and
// cosPair = (cos t0 - sin t0, cos t0 + sin t0, cos t1 - sin t1, cos t1 + sin t1).
// S and D come straight out; a horizontal subtraction of D from itself
// gives each butterfly's T = D.Re - D.Im in both of its lanes, so M sits
// beside both D.Re and D.Im. Every value the stores see comes from the same
// operations in the same order as the one-by-one form, and no lane computes
// anything else (so the floating-point flags raised are the same too).
struct TwoResults {
  __m256d s;  // (S0, S1)
  __m256d y;  // (Y0, Y1)
};

__attribute__((target("avx"), always_inline)) inline TwoResults TwoButterflies(
    __m256d u, __m256d v, __m256d sinPair, __m256d cosPair) noexcept {
  const __m256d s = _mm256_add_pd(u, v);
  const __m256d d = _mm256_sub_pd(u, v);
  const __m256d t = _mm256_hsub_pd(d, d);
  const __m256d m = _mm256_mul_pd(t, sinPair);
  const __m256d y = _mm256_add_pd(_mm256_mul_pd(d, cosPair), m);
  return TwoResults{s, y};
}

// The twiddle terms of butterflies k and k + 1, spread for TwoButterflies.
struct AdjacentTwiddles {
  __m256d sinPair, cosPair;
};

__attribute__((target("avx"), always_inline)) inline AdjacentTwiddles TwiddlesOf(
    const double* sinT, const double* cosMinusSin, const double* cosPlusSin,
    std::size_t k) noexcept {
  const __m256d s = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(sinT + k));
  const __m256d cm = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(cosMinusSin + k));
  const __m256d cp = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(cosPlusSin + k));
  return AdjacentTwiddles{_mm256_permute_pd(s, 0xC), _mm256_shuffle_pd(cm, cp, 0xC)};
}

// A middle stage laid out in runs of two or four: butterflies k and k + 1
// (k even) have their first elements side by side and their second
// elements side by side, so each pair of u and each pair of v is one 256-bit
// load and each result pair one 256-bit store at the index the table gives
// for k. In runs of four the same holds for k + 2 and k + 3 two elements
// further on, so the table is read once per four butterflies. The rows are
// copied to locals: the stores could otherwise alias them and force a reload
// every pass.
template <bool Fours>
__attribute__((target("avx"))) std::size_t StageInRuns(const StageRows& rows, std::size_t half,
                                                       const TComplex* src,
                                                       TComplex* dst) noexcept {
  const std::uint16_t* const first = rows.first;
  const std::uint16_t* const second = rows.second;
  const double* const sinT = rows.sinT;
  const double* const cosMinusSin = rows.cosMinusSin;
  const double* const cosPlusSin = rows.cosPlusSin;
  std::size_t k = 0;
  for (; k + 4 <= half; k += 4) {
    const std::size_t a1 = first[k], a2 = second[k];
    const std::size_t c1 = Fours ? a1 + 2 : first[k + 2];
    const std::size_t c2 = Fours ? a2 + 2 : second[k + 2];
    const AdjacentTwiddles twAB = TwiddlesOf(sinT, cosMinusSin, cosPlusSin, k);
    const AdjacentTwiddles twCD = TwiddlesOf(sinT, cosMinusSin, cosPlusSin, k + 2);
    const TwoResults ab = TwoButterflies(_mm256_loadu_pd(&src[a1].Re), _mm256_loadu_pd(&src[a2].Re),
                                         twAB.sinPair, twAB.cosPair);
    const TwoResults cd = TwoButterflies(_mm256_loadu_pd(&src[c1].Re), _mm256_loadu_pd(&src[c2].Re),
                                         twCD.sinPair, twCD.cosPair);
    _mm256_storeu_pd(&dst[a1].Re, ab.s);
    _mm256_storeu_pd(&dst[a2].Re, ab.y);
    _mm256_storeu_pd(&dst[c1].Re, cd.s);
    _mm256_storeu_pd(&dst[c2].Re, cd.y);
  }
  return k;
}

// The last stage laid out as neighbours paired across: butterfly k's u and v
// are one 256-bit load, and so are those of butterfly k + N/4, whose results
// land right after butterfly k's once bit-reversed. Each pass regroups the
// two loads into (u, u') and (v, v') and stores S and Y of both butterflies
// with one 256-bit store each. All N/2 butterflies are done here.
__attribute__((target("avx"))) std::size_t LastStagePairedAcross(const StageRows& rows,
                                                                 std::size_t half,
                                                                 const TComplex* src,
                                                                 TComplex* dst,
                                                                 const std::uint16_t* bitRev,
                                                                 double invN) noexcept {
  const std::uint16_t* const first = rows.first;
  const std::uint16_t* const second = rows.second;
  const double* const sinT = rows.sinT;
  const double* const cosMinusSin = rows.cosMinusSin;
  const double* const cosPlusSin = rows.cosPlusSin;
  const std::size_t quarter = half / 2;
  const __m256d scale = _mm256_set1_pd(invN);
  for (std::size_t k = 0; k < quarter; ++k) {
    const std::size_t j = k + quarter;
    const __m256d a = _mm256_loadu_pd(&src[first[k]].Re);  // (u, v)
    const __m256d b = _mm256_loadu_pd(&src[first[j]].Re);  // (u', v')
    const __m256d sinPair =
        _mm256_blend_pd(_mm256_broadcast_sd(sinT + k), _mm256_broadcast_sd(sinT + j), 0xC);
    const __m256d cosK = _mm256_blend_pd(_mm256_broadcast_sd(cosMinusSin + k),
                                         _mm256_broadcast_sd(cosPlusSin + k), 0xA);
    const __m256d cosJ = _mm256_blend_pd(_mm256_broadcast_sd(cosMinusSin + j),
                                         _mm256_broadcast_sd(cosPlusSin + j), 0xA);
    const TwoResults r =
        TwoButterflies(_mm256_permute2f128_pd(a, b, 0x20), _mm256_permute2f128_pd(a, b, 0x31),
                       sinPair, _mm256_blend_pd(cosK, cosJ, 0xC));
    _mm256_storeu_pd(&dst[bitRev[first[k]]].Re, _mm256_mul_pd(r.s, scale));
    _mm256_storeu_pd(&dst[bitRev[second[k]]].Re, _mm256_mul_pd(r.y, scale));
  }
  return half;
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
  if (kHasAvx) {
    const StageLayout layout = rows.layout;
    if (!Last && layout == kRunsOfFour) {
      k = StageInRuns<true>(rows, half, src, dst);
    } else if (!Last && layout == kRunsOfTwo) {
      k = StageInRuns<false>(rows, half, src, dst);
    } else if (Last && layout == kNeighboursPairedAcross) {
      k = LastStagePairedAcross(rows, half, src, dst, bitRev, invN);
    }
  }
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
