#pragma once
// TFrontEnd's four-sample steps, inline so that each loop that carries them
// along compiles them for its own vector level. Only for sources built with
// -Wno-psabi (see Lanes4.h).

#include "Lanes4.h"
#include "TFrontEnd.h"

[[gnu::always_inline]] inline void TFrontEnd::FirQuad(std::int32_t t) noexcept {
  using namespace Lanes4;
  // Output t + i: 0.0 + taps[0] * x(t + i) + taps[1] * x(t + i - 29) + ... + taps[29] * x(t + i - 1).
  const double* x = XLine_.data() + t;
  V4 a = V4{0.0, 0.0, 0.0, 0.0} + Load4(x + kFirHist) * Load4(FirTaps4_[0]);
#pragma GCC unroll 32
  for (std::int32_t k = 1; k < kFirTaps; ++k) a = a + Load4(x + k - 1) * Load4(FirTaps4_[k]);
  Store4(FirLine_.data() + kHilbertHist + t, a);
}

[[gnu::always_inline]] inline void TFrontEnd::HilbertQuad(std::int32_t t) noexcept {
  using namespace Lanes4;
  // Output t + i: 0.0 + table[0] * f(t + i) + table[1] * f(t + i - 1) + ... + table[34] * f(t + i - 34).
  const double* f = FirLine_.data() + kHilbertHist + t;
  V4 q = V4{0.0, 0.0, 0.0, 0.0} + Load4(f) * Load4(HilbertTaps4_[0]);
#pragma GCC unroll 40
  for (std::int32_t k = 1; k < kHilbertTaps; ++k) q = q + Load4(f - k) * Load4(HilbertTaps4_[k]);
  Store4(RawQ_.data() + t, q);
}

[[gnu::always_inline]] inline void TFrontEnd::GainQuad(std::int32_t t) noexcept {
  using namespace Lanes4;
  // TAru::Scale for four samples: the magnitudes and the gains lane by lane,
  // the smoother in sample order.
  const V4 a = Load4(FirLine_.data() + kHilbertHist + t - kHilbertTaps / 2);  // the Hilbert pair's I: f(t - 17)
  const V4 b = Load4(RawQ_.data() + t);
  const V4 sq = a * a + b * b;
  V4 m = Sqrt(sq);
  double last = Last_;
  for (int j = 0; j < 4; ++j) {
    last = m[j] * Alpha_ + last * Decay_;
    m[j] = last;
  }
  Last_ = last;
  const V4 floor{0.1, 0.1, 0.1, 0.1};
  m = m < floor ? floor : m;
  const V4 g = V4{Level_, Level_, Level_, Level_} / m;
  TPair& out = Out_[Fill_];
  Store4(out.I.data() + t, a * g);
  Store4(out.Q.data() + t, b * g);
}

[[gnu::always_inline]] inline void TFrontEnd::Step() noexcept {
  // Closed: N_ is 0 or every stage has reached it.
  if (FirAt_ + 4 <= N_) {
    FirQuad(FirAt_);
    FirAt_ += 4;
  }
  if (HilbertAt_ + kLag + 4 <= FirAt_) {
    HilbertQuad(HilbertAt_);
    HilbertAt_ += 4;
  }
  if (GainAt_ + kLag + 4 <= HilbertAt_) {
    GainQuad(GainAt_);
    GainAt_ += 4;
  }
}

struct TFrontEnd::TSlices {
  Lanes4::V4 Fir, Hilbert;        // the sums so far
  std::int32_t FirT, HilbertT;    // the quads' first samples, -1 for none this step
};

template <int Slice>
[[gnu::always_inline]] inline void TFrontEnd::StepSlice(TSlices& w) noexcept {
  using namespace Lanes4;
  // The terms each part adds.
  constexpr std::int32_t kFirFrom[5] = {0, 8, 16, 24, kFirTaps};
  constexpr std::int32_t kHilbertFrom[5] = {0, 9, 18, 27, kHilbertTaps};
  if constexpr (Slice == 0) {
    // Step's conditions: each stage after the one before has moved on.
    w.FirT = FirAt_ + 4 <= N_ ? FirAt_ : -1;
    const std::int32_t firTo = w.FirT >= 0 ? FirAt_ + 4 : FirAt_;
    w.HilbertT = HilbertAt_ + kLag + 4 <= firTo ? HilbertAt_ : -1;
    w.Fir = V4{0.0, 0.0, 0.0, 0.0};
    w.Hilbert = V4{0.0, 0.0, 0.0, 0.0};
  }
  if (w.FirT >= 0) {
    // Term 0 reads the newest sample, term k >= 1 the one 30 - k back (see FirQuad).
    const double* x = XLine_.data() + w.FirT;
#pragma GCC unroll 16
    for (std::int32_t k = kFirFrom[Slice]; k < kFirFrom[Slice + 1]; ++k)
      w.Fir = w.Fir + Load4(k == 0 ? x + kFirHist : x + k - 1) * Load4(FirTaps4_[k]);
    if constexpr (Slice == 3) {
      Store4(FirLine_.data() + kHilbertHist + w.FirT, w.Fir);
      FirAt_ += 4;
    }
  }
  if (w.HilbertT >= 0) {
    const double* f = FirLine_.data() + kHilbertHist + w.HilbertT;
#pragma GCC unroll 16
    for (std::int32_t k = kHilbertFrom[Slice]; k < kHilbertFrom[Slice + 1]; ++k)
      w.Hilbert = w.Hilbert + Load4(f - k) * Load4(HilbertTaps4_[k]);
    if constexpr (Slice == 3) {
      Store4(RawQ_.data() + w.HilbertT, w.Hilbert);
      HilbertAt_ += 4;
    }
  }
  if constexpr (Slice == 3) {
    if (GainAt_ + kLag + 4 <= HilbertAt_) {
      GainQuad(GainAt_);
      GainAt_ += 4;
    }
  }
}
