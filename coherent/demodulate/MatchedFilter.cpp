#include "coherent/demodulate/MatchedFilter.h"

#include "coherent/common/LaneDot.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

// liquid-dsp's C99 complex types map onto std::complex when <complex> comes first.
#include <algorithm>
#include <complex>
#include <liquid/liquid.h>

namespace coherent {

namespace {

// Range of fine taps per input sample the bank picks from: enough that the
// nearest branch is within 1/128 of a sample of any instant.
constexpr int kMinBranches = 64;
constexpr int kMaxBranches = 128;

// The branch count in [kMinBranches, kMaxBranches] whose fine grid comes
// nearest a whole number of taps per symbol.
int PickBranches(double samplesPerSymbol, double& stretch) {
  int best = kMinBranches;
  stretch = 1.0;
  for (int b = kMinBranches; b <= kMaxBranches; ++b) {
    const double fine = b * samplesPerSymbol;
    const double err = std::abs(std::round(fine) / fine - 1.0);
    if (err < stretch) {
      stretch = err;
      best = b;
    }
  }
  return best;
}

// Outputs per vector pass of a grid phase (four registers of two).
constexpr std::size_t kGridOutputs = 8;
// Outputs per grid phase in one go.
constexpr std::size_t kGridBlock = 2048;

// y[j] = sum_i h[2 i] x[j + i] for complex x (interleaved floats) and real
// h (each tap twice), taps i in [lead, taps), j in [0, n), n a multiple of
// kGridOutputs: eight outputs at a time, each tap broadcast against them.
void Correlate(const float* x, const float* h, int lead, int taps, std::size_t n, float* y) {
  for (std::size_t j = 0; j < n; j += kGridOutputs) {
    TQuad a0 = {}, a1 = {}, a2 = {}, a3 = {};
    for (int i = lead; i < taps; ++i) {
      const float* w = x + 2 * (j + static_cast<std::size_t>(i));
      const float c = h[2 * i];
      const TQuad t = {c, c, c, c};
      TQuad x0, x1, x2, x3;
      std::memcpy(&x0, w, sizeof x0);
      std::memcpy(&x1, w + 4, sizeof x1);
      std::memcpy(&x2, w + 8, sizeof x2);
      std::memcpy(&x3, w + 12, sizeof x3);
      a0 += t * x0;
      a1 += t * x1;
      a2 += t * x2;
      a3 += t * x3;
    }
    std::memcpy(y + 2 * j, &a0, sizeof a0);
    std::memcpy(y + 2 * j + 4, &a1, sizeof a1);
    std::memcpy(y + 2 * j + 8, &a2, sizeof a2);
    std::memcpy(y + 2 * j + 12, &a3, sizeof a3);
  }
}

}  // namespace

TMatchedFilter::TMatchedFilter(TPulse pulse, double rolloff, double samplesPerSymbol) {
  if (!(samplesPerSymbol >= 1.5 && samplesPerSymbol <= 10000.0))
    throw std::invalid_argument("samples per symbol must lie between 1.5 and 10000");
  if (pulse == TPulse::RootRaisedCosine && !(rolloff > 0.0 && rolloff <= 1.0))
    throw std::invalid_argument("roll-off must lie above 0 and at most 1");

  Branches_ = PickBranches(samplesPerSymbol, StretchError_);
  const auto perSymbol = static_cast<unsigned>(std::lround(Branches_ * samplesPerSymbol));

  std::vector<float> taps;
  double centre = 0.0;  // fine index of the pulse's centre
  if (pulse == TPulse::RootRaisedCosine) {
    const auto span = static_cast<unsigned>(Span(rolloff));
    taps.resize(2 * perSymbol * span + 1);
    // liquid's roll-off must stay below 1; 1 itself is the same pulse within a hair.
    const float beta = static_cast<float>(std::min(rolloff, 0.999));
    liquid_firdes_prototype(LIQUID_FIRFILT_RRC, perSymbol, span, beta, 0.0f, taps.data());
    centre = static_cast<double>(perSymbol) * span;
  } else {
    // Integrate and dump over one symbol. A branch sees the fine grid at
    // whole input samples only, so a plain box would have its edges
    // rounded to a whole sample (a gain and timing error of up to half a
    // sample in every branch); smoothing the box over one sample gives the
    // edge samples the fraction of them inside the symbol: the integral of
    // the samples joined by straight lines (the trapezoid rule).
    const auto box = static_cast<std::size_t>(perSymbol);
    const auto ramp = static_cast<std::size_t>(Branches_);
    taps.assign(box + ramp - 1, 0.0f);
    for (std::size_t i = 0; i < taps.size(); ++i) {
      const std::size_t from = i + 1 > ramp ? i + 1 - ramp : 0;  // box taps under the ramp ending at i
      const std::size_t to = std::min(i, box - 1);
      taps[i] = static_cast<float>(static_cast<double>(to - from + 1) / static_cast<double>(ramp));
    }
    centre = (static_cast<double>(taps.size()) - 1.0) / 2.0;
  }
  // Unit gain for a constant input: each branch sums to about 1.
  double sum = 0.0;
  for (const float h : taps) sum += h;
  const double scale = Branches_ / sum;
  Delay_ = centre / Branches_;
  PerBranch_ = 1.0 / Branches_;

  // Branch i's taps h[l * B + i]; tap l weighs sample j - l, so reversed
  // (oldest first) they line up with the history. Padded at the old end
  // with zero taps to a whole number of lanes.
  const int natural = static_cast<int>((taps.size() + Branches_ - 1) / Branches_);
  constexpr int kPairs = static_cast<int>(kLanes / 2);  // I/Q pairs per lane run
  TapsPerBranch_ = (natural + kPairs - 1) / kPairs * kPairs;
  const auto width = static_cast<std::size_t>(2 * TapsPerBranch_);
  Taps_.assign(width * Branches_, 0.0f);
  for (int i = 0; i < Branches_; ++i)
    for (int l = 0; l < natural; ++l) {
      const std::size_t fine = static_cast<std::size_t>(l) * Branches_ + i;
      const float h = fine < taps.size() ? static_cast<float>(taps[fine] * scale) : 0.0f;
      const std::size_t at = i * width + 2 * static_cast<std::size_t>(TapsPerBranch_ - 1 - l);
      Taps_[at] = Taps_[at + 1] = h;
    }
  Edge_.assign(width, 0.0f);
  Lead_ = TapsPerBranch_ - natural;
  Run_.assign(2 * (kGridBlock + static_cast<std::size_t>(TapsPerBranch_)), 0.0f);
  Phase_.resize(kGridBlock);
}

void TMatchedFilter::ReadGrid(std::span<const TSample> x, TGrid grid, std::int64_t first, std::span<TSample> out) {
  const auto count = static_cast<std::int64_t>(out.size());
  if (grid.Down > 1) {
    const TFine origin = Locate(0.0);
    for (std::int64_t k = 0; k < count; ++k)
      out[static_cast<std::size_t>(k)] = Read(x, {origin.Sample + (first + k) * grid.Down, origin.Branch});
    return;
  }
  // Grid instant m = q Up + u lies at q + u / Up: phase u reads branch b_u
  // with sample q + s_u the latest, for every q.
  const float* series = reinterpret_cast<const float*>(x.data());
  const auto width = static_cast<std::size_t>(2 * TapsPerBranch_);
  const std::int64_t up = grid.Up;
  for (std::int64_t done = 0; done < count;) {
    const std::int64_t m0 = first + done;
    const std::int64_t m1 = first + std::min(count, done + static_cast<std::int64_t>(kGridBlock) * up);
    for (std::int64_t u = 0; u < up; ++u) {
      // This phase's q in [q0, q1): the instants m0 <= q Up + u < m1.
      const std::int64_t q0 = (m0 - u + up - 1) / up, q1 = (m1 - u + up - 1) / up;
      if (q1 <= q0) continue;
      const TFine at = Locate(static_cast<double>(u) / static_cast<double>(up));
      const auto n = static_cast<std::size_t>(q1 - q0);
      const std::size_t padded = (n + kGridOutputs - 1) / kGridOutputs * kGridOutputs;
      // Samples q0 + s_u - T + 1 ... q1 - 1 + s_u (and the rounding up) in one run.
      const std::ptrdiff_t start = 2 * (static_cast<std::ptrdiff_t>(q0 + at.Sample) - TapsPerBranch_ + 1);
      const float* run = WindowAt(series, 2 * x.size(), start, 2 * padded + width, Run_);
      Correlate(run, Taps_.data() + static_cast<std::size_t>(at.Branch) * width, Lead_, TapsPerBranch_, padded,
                reinterpret_cast<float*>(Phase_.data()));
      for (std::size_t j = 0; j < n; ++j)
        out[static_cast<std::size_t>((q0 + static_cast<std::int64_t>(j)) * up + u - first)] = Phase_[j];
    }
    done = m1 - first;
  }
}

}  // namespace coherent
