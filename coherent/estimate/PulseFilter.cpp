/*
 * Builds the taps of a pulse-shaped filter once, then slides them over stretches of the baseband.
 * The constructor checks its arguments, samples either shape, scales the taps to unit sum and
 * stores a second copy, doubled and zero-padded. Fill multiplies with that second copy but takes
 * the centre from the plain taps, so the two must stay in step.
 */
#include "coherent/estimate/PulseFilter.h"

#include <complex>
#include <liquid/liquid.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "coherent/common/LaneDot.h"

namespace coherent {

namespace {

constexpr unsigned kGrid = 32;  // design points per baseband sample

}  // namespace

TPulseFilter::TPulseFilter(TPulse pulse, double rolloff, double samplesPerSymbol) {
  // Negated ranges, so that NaN is refused too.
  if (!(samplesPerSymbol >= 1.0 && samplesPerSymbol <= 10000.0))
    throw std::invalid_argument("samples per symbol must lie between 1 and 10000");
  if (!(rolloff >= 0.0 && rolloff <= 1.0)) throw std::invalid_argument("roll-off must lie between 0 and 1");
  if (pulse == TPulse::RootRaisedCosine) {
    const unsigned span = rolloff < 0.3 ? 6 : 4;  // symbols either side: slow tails for small roll-offs
    const auto perSymbol = static_cast<unsigned>(std::lround(kGrid * samplesPerSymbol));
    std::vector<float> fine(2 * perSymbol * span + 1);
    const float beta = static_cast<float>(std::clamp(rolloff, 0.01, 0.999));  // liquid needs 0 < beta < 1
    liquid_firdes_prototype(LIQUID_FIRFILT_RRC, perSymbol, span, beta, 0.0f, fine.data());
    const std::size_t centre = perSymbol * span;
    // Whole baseband samples that fit either side of the centre, which keeps the first index at 0
    // or above: 2.5 samples per symbol and span 4 give perSymbol 80, centre 320, half 10 and 21
    // taps.
    const std::size_t half = centre / kGrid;
    for (std::size_t i = 0; i <= 2 * half; ++i) Taps_.push_back(fine[centre - half * kGrid + i * kGrid]);
  } else {
    // One symbol of ones, the end samples weighted by how much of them it covers.
    const double h = samplesPerSymbol / 2.0;
    // At 4 samples per symbol h and half are both 2, and the taps before scaling are 0.5, 1, 1, 1,
    // 0.5.
    const auto half = static_cast<std::size_t>(std::ceil(h - 0.5));
    for (std::size_t i = 0; i <= 2 * half; ++i) {
      const double t = std::abs(static_cast<double>(i) - static_cast<double>(half));
      Taps_.push_back(static_cast<float>(std::clamp(h - t + 0.5, 0.0, 1.0)));
    }
  }
  double sum = 0.0;
  for (float h : Taps_) sum += h;
  for (float& h : Taps_) h = static_cast<float>(h / sum);
  const std::size_t padded = (Taps_.size() + kLanes - 1) / kLanes * kLanes;
  Interleaved_.assign(2 * padded, 0.0f);
  for (std::size_t i = 0; i < Taps_.size(); ++i) Interleaved_[2 * i] = Interleaved_[2 * i + 1] = Taps_[i];
}

void TPulseFilter::Fill(std::span<const TSample> z, std::size_t first, std::span<TSample> out) const {
  const std::size_t n = z.size();
  const std::size_t width = Interleaved_.size();  // floats per window
  const std::size_t half = Taps_.size() / 2;
  const auto* flat = reinterpret_cast<const float*>(z.data());
  std::vector<float> edge(width);
  float s[kLanes];
  for (std::size_t j = 0; j < out.size(); ++j) {
    // Signed, because early outputs can reach before z.
    const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(first + j) - static_cast<std::ptrdiff_t>(half);
    const float* window = WindowAt(flat, 2 * n, 2 * start, width, edge);
    LaneDot(window, Interleaved_.data(), width, s);
    float re = 0.0f, im = 0.0f;
    for (std::size_t l = 0; l < kLanes; l += 2) {
      re += s[l];
      im += s[l + 1];
    }
    out[j] = TSample(re, im);
  }
}

}  // namespace coherent
