/*
 * Computes many FIR outputs at once: each vector lane carries one output's running sum, so outputs
 * advance side by side while the terms of each are still added in index order. Sum picks an
 * instruction set by CpuLevel and calls a wrapper that compiles the one template, SumLanes, for
 * it. The history and offsets belong to the caller, and nothing is kept between calls.
 */
#include "FirKernel.h"

#include <cstring>

#include "CpuLevel.h"

namespace FirKernel {

namespace {

// W doubles of consecutive outputs; each lane is one output's own sum.
template <int W>
struct TLanes {
  // vector_size counts bytes, hence 8 per double.
  typedef double V __attribute__((vector_size(8 * W)));
};

// Goes through memcpy because a term's samples can start at any double, not just on a vector
// boundary.
template <int W>
[[gnu::always_inline]] inline typename TLanes<W>::V Load(const double* p) noexcept {
  typename TLanes<W>::V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Every lane x (a broadcast: 0.0 + x would turn -0.0 into +0.0).
template <int W>
[[gnu::always_inline]] inline typename TLanes<W>::V Broadcast(double x) noexcept {
  typename TLanes<W>::V v;
  for (int j = 0; j < W; ++j) v[j] = x;
  return v;
}

template <int W>
[[gnu::always_inline]] inline void Store(double* p, typename TLanes<W>::V v) noexcept {
  std::memcpy(p, &v, sizeof v);
}

// Works through the outputs in blocks of 8*W, then W, then singly. With W = 4 and m = 45 that is
// 32, 12 and 1 outputs. An m of zero or less writes nothing.
template <int W>
[[gnu::always_inline]] inline void SumLanes(const double* line, const std::int32_t* offset, const double* coef,
                                            std::int32_t count, double* out, std::int32_t m) noexcept {
  typedef typename TLanes<W>::V V;
  std::int32_t i = 0;
  for (; i + 8 * W <= m; i += 8 * W) {
    V a0 = Broadcast<W>(0.0), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
    for (std::int32_t k = 0; k < count; ++k) {
      // Lane j of vector v reads term k for output i + v*W + j.
      const double* s = line + offset[k] + i;
      const V c = Broadcast<W>(coef[k]);
      a0 = a0 + Load<W>(s + 0 * W) * c;
      a1 = a1 + Load<W>(s + 1 * W) * c;
      a2 = a2 + Load<W>(s + 2 * W) * c;
      a3 = a3 + Load<W>(s + 3 * W) * c;
      a4 = a4 + Load<W>(s + 4 * W) * c;
      a5 = a5 + Load<W>(s + 5 * W) * c;
      a6 = a6 + Load<W>(s + 6 * W) * c;
      a7 = a7 + Load<W>(s + 7 * W) * c;
    }
    Store<W>(out + i + 0 * W, a0);
    Store<W>(out + i + 1 * W, a1);
    Store<W>(out + i + 2 * W, a2);
    Store<W>(out + i + 3 * W, a3);
    Store<W>(out + i + 4 * W, a4);
    Store<W>(out + i + 5 * W, a5);
    Store<W>(out + i + 6 * W, a6);
    Store<W>(out + i + 7 * W, a7);
  }
  for (; i + W <= m; i += W) {
    V a = Broadcast<W>(0.0);
    for (std::int32_t k = 0; k < count; ++k) a = a + Load<W>(line + offset[k] + i) * Broadcast<W>(coef[k]);
    Store<W>(out + i, a);
  }
  for (; i < m; ++i) {
    double a = 0.0;
    for (std::int32_t k = 0; k < count; ++k) a = a + line[offset[k] + i] * coef[k];
    out[i] = a;
  }
}

void SumSse2(const double* line, const std::int32_t* offset, const double* coef, std::int32_t count, double* out,
             std::int32_t m) noexcept {
  SumLanes<2>(line, offset, coef, count, out, m);
}

// The target does not ask for fused multiply-add, which would round once where the two-lane form
// rounds product and sum separately, and so could change the last bits.
KORVANE_TARGET_AVX2 void SumAvx2(const double* line, const std::int32_t* offset, const double* coef, std::int32_t count,
                                 double* out, std::int32_t m) noexcept {
  SumLanes<4>(line, offset, coef, count, out, m);
}

}  // namespace

void Sum(const double* line, const std::int32_t* offset, const double* coef, std::int32_t count, double* out,
         std::int32_t m) noexcept {
  // Eight lanes (AVX-512) made these blocks faster on their own but the
  // whole run slower (about 5 %, bench_demod): the processor's clock drops
  // while 512-bit arithmetic runs, and the rest of the chain pays for it.
  switch (CpuLevel()) {
    case TCpuLevel::Avx512:
    case TCpuLevel::Avx2: SumAvx2(line, offset, coef, count, out, m); return;
    case TCpuLevel::Sse2: break;
  }
  SumSse2(line, offset, coef, count, out, m);
}

}  // namespace FirKernel
