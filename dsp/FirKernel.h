#pragma once
// The inner loop shared by the block forms of the FIR filter and the Hilbert
// transformer: many outputs of a dot product over a straight (unwrapped)
// history, each output summing its terms in exactly the order of the
// per-sample form so that both forms agree bit for bit.
//
// Output i is ((0.0 + s_0[i]*c[0]) + s_1[i]*c[1]) + ... + s_{K-1}[i]*c[K-1]
// where s_k = base(k) is a pointer into the history for term k.
//
// The per-sample sum is one long chain of dependent additions, so it runs at
// the adder's latency. Here sixteen consecutive outputs advance together in
// eight two-lane SSE2 vectors: eight independent chains keep the adder busy,
// and no output's own order of additions changes. In bench_dsp this makes
// the 30-tap filter and the 35-tap transformer 4 to 6 times faster than
// their per-sample forms (BM_FIRFilterBlock, BM_HilbertBlock).

#include <cstdint>
#include <cstring>

namespace FirKernel {

typedef double V2 __attribute__((vector_size(16)));

inline V2 Load2(const double* p) noexcept {
  V2 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void Store2(double* p, V2 v) noexcept { std::memcpy(p, &v, sizeof v); }

template <class Base>
inline void Sum(Base base, const double* coef, std::int32_t count, double* out, std::int32_t m) noexcept {
  std::int32_t i = 0;
  for (; i + 16 <= m; i += 16) {
    V2 a0 = {0.0, 0.0}, a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
    for (std::int32_t k = 0; k < count; ++k) {
      const double* s = base(k) + i;
      const V2 c = {coef[k], coef[k]};
      a0 = a0 + Load2(s + 0) * c;
      a1 = a1 + Load2(s + 2) * c;
      a2 = a2 + Load2(s + 4) * c;
      a3 = a3 + Load2(s + 6) * c;
      a4 = a4 + Load2(s + 8) * c;
      a5 = a5 + Load2(s + 10) * c;
      a6 = a6 + Load2(s + 12) * c;
      a7 = a7 + Load2(s + 14) * c;
    }
    Store2(out + i + 0, a0);
    Store2(out + i + 2, a1);
    Store2(out + i + 4, a2);
    Store2(out + i + 6, a3);
    Store2(out + i + 8, a4);
    Store2(out + i + 10, a5);
    Store2(out + i + 12, a6);
    Store2(out + i + 14, a7);
  }
  for (; i + 2 <= m; i += 2) {
    V2 a = {0.0, 0.0};
    for (std::int32_t k = 0; k < count; ++k) {
      const V2 c = {coef[k], coef[k]};
      a = a + Load2(base(k) + i) * c;
    }
    Store2(out + i, a);
  }
  for (; i < m; ++i) {
    double a = 0.0;
    for (std::int32_t k = 0; k < count; ++k) a = a + base(k)[i] * coef[k];
    out[i] = a;
  }
}

}  // namespace FirKernel
