/*
 * Levels a block in chunks of up to 64 samples. The Hilbert transformer writes its pair straight
 * into the output arrays, the magnitudes go to the scratch vector and are smoothed there, and the
 * gains then scale the pair in place. The transformer and the smoother carry their state from
 * chunk to chunk, so chunks must run in time order.
 */
#include "TAru.h"

#include "CpuLevel.h"

TAru::TAru(double frequency, double sampleRate, double level)
    : Level_(level), Hilbert_(), Smoother_(frequency, sampleRate), Magnitude_(kChunk) {}

namespace {

// The two lane-wise passes of TAru::Scale around its smoother, written so
// the compiler puts as many samples in a register as the level allows.
[[gnu::always_inline]] inline void Magnitudes(const double* a, const double* b, double* m, std::int32_t n) noexcept {
  for (std::int32_t i = 0; i < n; ++i) m[i] = std::sqrt(a[i] * a[i] + b[i] * b[i]);
}

// With level 100, a smoothed magnitude of 50 gives a gain of 2, while 0.05 is raised to 0.1 and
// gives 1000.
[[gnu::always_inline]] inline void Gains(double level, const double* m, double* a, double* b, std::int32_t n) noexcept {
  for (std::int32_t i = 0; i < n; ++i) {
    const double floored = m[i] < 0.1 ? 0.1 : m[i];
    const double g = level / floored;
    a[i] = a[i] * g;
    b[i] = b[i] * g;
  }
}

void MagnitudesSse2(const double* a, const double* b, double* m, std::int32_t n) noexcept { Magnitudes(a, b, m, n); }
KORVANE_TARGET_AVX2 void MagnitudesAvx2(const double* a, const double* b, double* m, std::int32_t n) noexcept {
  Magnitudes(a, b, m, n);
}
void GainsSse2(double level, const double* m, double* a, double* b, std::int32_t n) noexcept {
  Gains(level, m, a, b, n);
}
KORVANE_TARGET_AVX2 void GainsAvx2(double level, const double* m, double* a, double* b, std::int32_t n) noexcept {
  Gains(level, m, a, b, n);
}

}  // namespace

void TAru::ProcessBlock(const double* x, double* I, double* Q, std::int32_t n) noexcept {
  const bool wide = CpuLevel() != TCpuLevel::Sse2;
  double* m = Magnitude_.data();
  for (std::int32_t done = 0; done < n; done += kChunk) {
    const std::int32_t count = n - done < kChunk ? n - done : kChunk;
    double* a = I + done;
    double* b = Q + done;
    Hilbert_.ProcessBlock(x + done, a, b, count);
    (wide ? MagnitudesAvx2 : MagnitudesSse2)(a, b, m, count);
    // Stays scalar: each smoothed value depends on the one before it.
    for (std::int32_t i = 0; i < count; ++i) m[i] = Smoother_.Filter(m[i]);
    (wide ? GainsAvx2 : GainsSse2)(Level_, m, a, b, count);
  }
}
