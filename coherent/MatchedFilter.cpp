#include "coherent/MatchedFilter.h"

#include <cmath>
#include <stdexcept>

// liquid-dsp's C99 complex types map onto std::complex when <complex> comes first.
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
  const auto scale = static_cast<float>(Branches_ / sum);
  for (float& h : taps) h *= scale;

  TapsPerBranch_ = static_cast<int>((taps.size() + Branches_ - 1) / Branches_);
  taps.resize(static_cast<std::size_t>(TapsPerBranch_) * Branches_, 0.0f);
  Delay_ = centre / Branches_;
  Bank_ = firpfb_crcf_create(static_cast<unsigned>(Branches_), taps.data(), static_cast<unsigned>(taps.size()));
}

TMatchedFilter::~TMatchedFilter() { firpfb_crcf_destroy(Bank_); }

void TMatchedFilter::Reset() noexcept {
  firpfb_crcf_reset(Bank_);
  Latest_ = -1;
}

void TMatchedFilter::Push(TSample x) noexcept {
  firpfb_crcf_push(Bank_, x);
  ++Latest_;
}

TSample TMatchedFilter::Branch(int i) const noexcept {
  TSample y;
  firpfb_crcf_execute(Bank_, static_cast<unsigned>(i), &y);
  return y;
}

std::int64_t TMatchedFilter::LatestFor(double t) const noexcept {
  const auto fine = std::llround((t + Delay_) * Branches_);
  return fine >= 0 ? fine / Branches_ : -((-fine + Branches_ - 1) / Branches_);
}

TSample TMatchedFilter::At(double t) const noexcept {
  const auto fine = std::llround((t + Delay_) * Branches_);
  const auto branch = fine - LatestFor(t) * Branches_;
  return Branch(static_cast<int>(branch));
}

}  // namespace coherent
