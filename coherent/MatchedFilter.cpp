#include "coherent/MatchedFilter.h"

#include "coherent/LaneDot.h"

#include <cmath>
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
}

TSample TMatchedFilter::Read(std::span<const TSample> x, TFine at) noexcept {
  const std::size_t width = 2 * static_cast<std::size_t>(TapsPerBranch_);
  // std::complex<float> is laid out as two floats, real first, so the
  // series is the interleaved I/Q run the taps are stored for.
  const float* series = reinterpret_cast<const float*>(x.data());
  const std::ptrdiff_t start = 2 * (static_cast<std::ptrdiff_t>(at.Sample) - TapsPerBranch_ + 1);
  const float* window = WindowAt(series, 2 * x.size(), start, width, Edge_);
  const float* h = Taps_.data() + static_cast<std::size_t>(at.Branch) * width;
  float acc[kLanes];
  LaneDot(window, h, width, acc);
  return {(acc[0] + acc[2]) + (acc[4] + acc[6]), (acc[1] + acc[3]) + (acc[5] + acc[7])};
}

TMatchedFilter::TFine TMatchedFilter::Locate(double t) const noexcept {
  // Whole numbers in doubles: the division of an exact multiple is exact,
  // and anything short of one stays well short of it.
  const double fine = std::floor((t + Delay_) * Branches_ + 0.5);
  const double sample = std::floor(fine / Branches_);
  return {static_cast<std::int64_t>(sample), static_cast<int>(fine - sample * Branches_)};
}

}  // namespace coherent
