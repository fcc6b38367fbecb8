#include "coherent/demodulate/DemodulatorFeed.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace coherent {

namespace {

// Samples made ready at a time, between progress reports; the turning
// phasor is also set afresh from its exact angle at the start of each
// block, so its rounding never accumulates.
constexpr std::int64_t kBlock = 4096;

}  // namespace

TDemodulatorFeed::TDemodulatorFeed(std::vector<TSample>& samples, double sampleRate, double offsetHz,
                                   const TProgress& progress, double progressFrom, double progressTo)
    : Samples_(samples),
      CyclesPerSample_(offsetHz / sampleRate),
      Progress_(progress),
      From_(progressFrom),
      To_(progressTo),
      Coarse_(std::polar(1.0, -2.0 * std::numbers::pi * CyclesPerSample_ * static_cast<double>(kFine))) {
  for (std::size_t l = 0; l < kFine; ++l) {
    const std::complex<double> w = std::polar(1.0, -2.0 * std::numbers::pi * CyclesPerSample_ * static_cast<double>(l));
    FineRe_[l] = static_cast<float>(w.real());
    FineIm_[l] = static_cast<float>(w.imag());
  }
}

void TDemodulatorFeed::Advance(std::int64_t latest) {
  const std::int64_t size = Size();
  while (Ready_ <= latest && Ready_ < size) {
    if (Progress_ && !Progress_(From_ + (To_ - From_) * static_cast<double>(Ready_) / static_cast<double>(size)))
      throw TStopped{};
    const std::int64_t end = std::min(size, Ready_ + kBlock);
    if (CyclesPerSample_ != 0.0) {
      // Sample Ready_ + 64 i + l turns by base_i Fine_[l]: the base moves on
      // every 64 samples, and the products within a run do not wait on each
      // other (one phasor multiplied on at every sample is a chain that
      // sets the pace).
      const double angle = -2.0 * std::numbers::pi * std::remainder(CyclesPerSample_ * static_cast<double>(Ready_), 1.0);
      std::complex<double> base = std::polar(1.0, angle);
      for (std::int64_t n = Ready_; n < end; n += kFine) {
        const float br = static_cast<float>(base.real()), bi = static_cast<float>(base.imag());
        TSample* x = Samples_.data() + n;
        const auto run = static_cast<std::size_t>(std::min<std::int64_t>(kFine, end - n));
        for (std::size_t l = 0; l < run; ++l) {
          const float tr = br * FineRe_[l] - bi * FineIm_[l], ti = br * FineIm_[l] + bi * FineRe_[l];
          const float xr = x[l].real(), xi = x[l].imag();
          x[l] = {xr * tr - xi * ti, xr * ti + xi * tr};
        }
        base *= Coarse_;
      }
    }
    Ready_ = end;
  }
  if (Ready_ >= size) Ready_ = std::numeric_limits<std::int64_t>::max();  // past the end the filter reads zeros
}

}  // namespace coherent
