#include "TFadingPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

TFadingPath::TFadingPath(double meanPower, double spreadHz, double sampleRate, std::uint64_t seed) : Normal_(seed) {
  if (!(meanPower >= 0.0 && spreadHz > 0.0 && sampleRate > 0.0))
    throw std::invalid_argument("a fading path needs a power of at least 0 and a spread and sample rate above 0");
  const double pointRate = std::min(PointsPerSpread * spreadHz, sampleRate);  // Hz
  PointsPerSample_ = pointRate / sampleRate;
  // Impulse response exp(-m^2 / (2 w^2)), m in points, w the time deviation in points.
  const double s = spreadHz / 2.0;
  const double w = pointRate / (2.0 * std::sqrt(2.0) * std::numbers::pi * s);
  const int half = static_cast<int>(std::ceil(TailDeviations * w));
  double sum2 = 0.0;
  for (int m = -half; m <= half; ++m) {
    const double h = std::exp(-0.5 * (m / w) * (m / w));
    Taps_.push_back(h);
    sum2 += h * h;
  }
  for (double& h : Taps_) h *= std::sqrt(meanPower / sum2);
  // Fill the filter with noise, so the process is stationary from its first point.
  Noise_.assign(2 * Taps_.size(), {0.0, 0.0});
  for (std::size_t i = 0; i + 1 < Taps_.size(); ++i) NewPoint();
  Left_ = NewPoint();
  Right_ = NewPoint();
}

std::complex<double> TFadingPath::NewPoint() noexcept {
  // Unit complex power: each part has variance 1/2.
  const double re = Normal_.Next() * std::numbers::sqrt2 / 2.0;
  const double im = Normal_.Next() * std::numbers::sqrt2 / 2.0;
  const std::size_t n = Taps_.size();
  Head_ = Head_ == 0 ? n - 1 : Head_ - 1;
  Noise_[Head_] = Noise_[Head_ + n] = {re, im};
  // Newest input first: the filter is symmetric, so the order of the taps does not matter.
  std::complex<double> sum{0.0, 0.0};
  for (std::size_t k = 0; k < n; ++k) sum += Taps_[k] * Noise_[Head_ + k];
  return sum;
}

std::complex<double> TFadingPath::Next() noexcept {
  // From the sample's index rather than accumulated, so no drift over long recordings.
  const double u = static_cast<double>(Sample_++) * PointsPerSample_;
  const auto point = static_cast<std::int64_t>(std::floor(u));
  while (Point_ < point) {
    Left_ = Right_;
    Right_ = NewPoint();
    ++Point_;
  }
  return Left_ + (u - static_cast<double>(Point_)) * (Right_ - Left_);
}
