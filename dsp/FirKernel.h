#pragma once
// The inner loop shared by the block forms of the FIR filter and the Hilbert
// transformer: many outputs of a dot product over a straight (unwrapped)
// history, each output summing its terms in exactly the order of the
// per-sample form so that both forms agree bit for bit.
//
// Output i is ((0.0 + s_0[i]*coef[0]) + s_1[i]*coef[1]) + ... + s_{count-1}[i]*coef[count-1]
// where s_k = line + offset[k] is where term k's samples start in the history.
//
// The per-sample sum is one long chain of dependent additions, so it runs at
// the adder's latency. Here eight vectors of consecutive outputs advance
// together: eight independent chains keep the adders busy, and no output's
// own order of additions changes. The vectors hold four doubles where the
// processor has AVX2, else two. In bench_dsp (BM_FIRFilterBlock,
// BM_HilbertBlock, per sample) the two-lane form was 4 to 6 times faster
// than the per-sample forms, and four lanes roughly halve it again.

#include <cstdint>

namespace FirKernel {

// out[0 .. m-1].
void Sum(const double* line, const std::int32_t* offset, const double* coef, std::int32_t count, double* out,
         std::int32_t m) noexcept;

}  // namespace FirKernel
