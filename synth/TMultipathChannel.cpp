#include "TMultipathChannel.h"

#include <algorithm>
#include <cmath>
#include <liquid/liquid.h>

#include "SeedStream.h"

namespace {

constexpr int kHalfTaps = 32;             // the interpolator reaches this many samples either side
constexpr float kInterpolatorCutoff = 0.48f;  // of the sample rate
constexpr float kInterpolatorStopDb = 60.0f;
constexpr double kWholeDelay = 1e-9;      // samples: a delay this close to a whole number is one

}  // namespace

TMultipathChannel::TMultipathChannel(const TChannelSettings& s, double sampleRate, std::uint64_t seed, double overlap) {
  CheckChannelSettings(s);
  const double echo = std::pow(10.0, s.EchoDb / 10.0);  // power ratio
  if (s.SpreadHz > 0.0) {
    const double first = 1.0 / (1.0 + echo);
    Path1_.emplace(first, s.SpreadHz, sampleRate, DeriveSeed(seed, kFadingStream));
    Path2_.emplace(first * echo, s.SpreadHz, sampleRate, DeriveSeed(seed, kFadingStream + 1));
  } else {
    // g1^2 (1 + r + 2 sqrt(r) overlap) = 1, r the echo's power ratio.
    const double power = std::max(1e-6, 1.0 + echo + 2.0 * std::sqrt(echo) * overlap);
    Fixed_[0] = 1.0 / std::sqrt(power);
    Fixed_[1] = Fixed_[0] * std::sqrt(echo);
  }
  const double delay = s.DelayMs * 1e-3 * sampleRate;
  Whole_ = static_cast<int>(std::lround(delay));
  const double fraction = delay - Whole_;
  if (std::abs(fraction) > kWholeDelay) {
    // liquid's Kaiser design centres its pulse mu samples early: mu = -fraction delays it.
    std::vector<float> taps(2 * kHalfTaps + 1);
    liquid_firdes_kaiser(static_cast<unsigned>(taps.size()), kInterpolatorCutoff, kInterpolatorStopDb,
                         static_cast<float>(-fraction), taps.data());
    double sum = 0.0;
    for (const float h : taps) sum += h;
    for (const float h : taps) Interpolator_.push_back(h / sum);  // unit gain in the pass band
    Latency_ = kHalfTaps;
  }
  const std::size_t reach = static_cast<std::size_t>(Whole_) + 2 * kHalfTaps + 1;
  Ring_.assign(2 * reach, {0.0, 0.0});
}

std::complex<double> TMultipathChannel::Push(std::complex<double> x) noexcept {
  const std::size_t n = Ring_.size() / 2;
  Head_ = Head_ == 0 ? n - 1 : Head_ - 1;
  Ring_[Head_] = Ring_[Head_ + n] = x;
  // Ring_[Head_ + k] is the input k samples back; the output is for Latency_ back.
  const std::complex<double>* back = &Ring_[Head_];
  const std::complex<double> direct = back[Latency_];
  std::complex<double> late{0.0, 0.0};
  if (Interpolator_.empty()) {
    late = back[Latency_ + Whole_];
  } else {
    // Output t = now - Latency_ reads x(t - Whole_ - fraction): taps over inputs now - Whole_ - k.
    for (std::size_t k = 0; k < Interpolator_.size(); ++k) late += Interpolator_[k] * back[static_cast<std::size_t>(Whole_) + k];
  }
  if (Path1_) return Path1_->Next() * direct + Path2_->Next() * late;
  return Fixed_[0] * direct + Fixed_[1] * late;
}
