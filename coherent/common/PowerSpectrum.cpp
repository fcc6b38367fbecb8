/*
 * Estimates a power spectrum by averaging windowed FFTs taken at chosen places in a series. The
 * in-memory overloads wrap their span in a source callback, and real and complex input then meet
 * in one template. That template picks the segment starts, pulls each segment through the
 * callback, transforms it, sums the squared magnitudes and finally scales them to a density.
 */
#include "coherent/common/PowerSpectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <type_traits>

#include "coherent/common/FftPlan.h"
#include "base/Pi.h"

namespace coherent {

namespace {

// The order matters to later code: length - fftSize is unsigned and would wrap for a short series,
// and the half-size used for hops and bin shifts is exact only for an even size.
void Check(std::size_t length, std::size_t fftSize, std::size_t maxSegments) {
  if (fftSize < 4 || fftSize % 2 != 0) throw std::invalid_argument("spectrum size must be even and at least 4");
  if (fftSize > length) throw std::invalid_argument("spectrum size must not exceed the series");
  if (maxSegments < 1) throw std::invalid_argument("a spectrum needs at least one segment");
}

// Dividing by n rather than n - 1 makes the window periodic. The energy is summed from the rounded
// float weights, the ones really applied; for n = 4 they are 0, 0.5, 1, 0.5 and energy is 1.5.
std::vector<float> HannWindow(std::size_t n, double& energy) {
  std::vector<float> w(n);
  energy = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    w[i] = static_cast<float>(0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / static_cast<double>(n)));
    energy += static_cast<double>(w[i]) * w[i];
  }
  return w;
}

}  // namespace

std::size_t TPowerSpectrum::BinOf(double hz) const noexcept {
  if (Density.empty()) return 0;
  const double k = std::round((hz - FirstHz) / BinHz);
  // Catches negative and NaN positions before the cast to an unsigned type, where they would be
  // undefined.
  if (!(k > 0.0)) return 0;
  return std::min(static_cast<std::size_t>(k), Density.size() - 1);
}

// Comparing with n / 2 keeps p from overflowing: n = 100 stops at 64. Zero gives 1.
std::size_t PowerOfTwoBelow(std::size_t n) noexcept {
  std::size_t p = 1;
  while (p <= n / 2) p *= 2;
  return p;
}

std::size_t PowerOfTwoAbove(std::size_t n) noexcept {
  std::size_t p = 1;
  while (p < n) p *= 2;
  return p;
}

std::vector<std::size_t> SegmentStarts(std::size_t length, std::size_t fftSize, std::size_t maxSegments) {
  Check(length, fftSize, maxSegments);
  const std::size_t hop = fftSize / kSegmentHopDivisor;
  // With length 100 and size 16 the hop is 8 and all is 84 / 8 + 1 = 11. The last start is 80, so
  // the final 4 samples go unread in this case.
  const std::size_t all = (length - fftSize) / hop + 1;
  std::vector<std::size_t> starts;
  if (all <= maxSegments) {
    for (std::size_t i = 0; i < all; ++i) starts.push_back(i * hop);
  } else if (maxSegments == 1) {
    // One segment is taken from the middle; the formula below would divide by zero.
    starts.push_back((length - fftSize) / 2);
  } else {
    // For the same 100 samples and a limit of 4, step is 28 and the starts are 0, 28, 56 and 84,
    // the last ending exactly at the series' end.
    const double step = static_cast<double>(length - fftSize) / static_cast<double>(maxSegments - 1);
    for (std::size_t i = 0; i < maxSegments; ++i) starts.push_back(static_cast<std::size_t>(std::floor(step * static_cast<double>(i))));
  }
  return starts;
}

namespace {

// Welch's average for real (T = float) or complex samples.
template <class T>
TPowerSpectrum Average(const std::function<void(std::size_t, std::span<T>)>& source, std::size_t length, double rate,
                       std::size_t fftSize, std::size_t maxSegments) {
  constexpr bool real = std::is_same_v<T, float>;
  // Runs first because it also validates the arguments, before a window or plan is built.
  const std::vector<std::size_t> starts = SegmentStarts(length, fftSize, maxSegments);
  double energy = 0.0;
  const std::vector<float> window = HannWindow(fftSize, energy);
  TFftPlan fft(fftSize, real ? TFftPlan::TInput::Real : TFftPlan::TInput::Complex);
  std::vector<T> segment(fftSize);
  TPowerSpectrum s;
  s.Density.assign(fft.OutSize(), 0.0);
  // Adding half modulo N puts the negative frequencies first: with N = 8, bin 0 goes to index 4
  // and bin 5, frequency -3, to index 1.
  const std::size_t half = fftSize / 2;
  for (std::size_t start : starts) {
    // The source must fill the whole segment, since the buffer still holds the previous one.
    source(start, segment);
    T* in = nullptr;
    if constexpr (real)
      in = fft.RealIn();
    else
      in = fft.ComplexIn();
    for (std::size_t i = 0; i < fftSize; ++i) in[i] = segment[i] * window[i];
    fft.Execute();
    const std::complex<float>* out = fft.Out();
    // A complex transform's bin k is frequency k (k < N/2) or k - N: stored from -N/2 up.
    for (std::size_t k = 0; k < s.Density.size(); ++k)
      s.Density[real ? k : (k + half) % fftSize] += std::norm(std::complex<double>(out[k]));
  }
  // Dividing by the window's energy undoes the power the taper removes, and dividing by the rate
  // makes the result per hertz.
  const double scale = 1.0 / (static_cast<double>(starts.size()) * rate * energy);
  for (std::size_t k = 0; k < s.Density.size(); ++k) {
    const bool doubled = real && k != 0 && k != half;  // one-sided: the negative frequencies folded in
    s.Density[k] *= doubled ? 2.0 * scale : scale;
  }
  s.FirstHz = real ? 0.0 : -rate / 2.0;
  s.BinHz = rate / static_cast<double>(fftSize);
  s.Segments = starts.size();
  return s;
}

}  // namespace

TPowerSpectrum RealPowerSpectrum(const TRealSource& source, std::size_t length, double rate, std::size_t fftSize,
                                 std::size_t maxSegments) {
  return Average<float>(source, length, rate, fftSize, maxSegments);
}

TPowerSpectrum ComplexPowerSpectrum(const TComplexSource& source, std::size_t length, double rate, std::size_t fftSize,
                                    std::size_t maxSegments) {
  return Average<std::complex<float>>(source, length, rate, fftSize, maxSegments);
}

TPowerSpectrum RealPowerSpectrum(std::span<const float> x, double rate, std::size_t fftSize, std::size_t maxSegments) {
  // The copy has no bounds check of its own; it relies on each start leaving a full segment before
  // the end.
  return RealPowerSpectrum(
      [x](std::size_t first, std::span<float> out) { std::copy_n(x.begin() + static_cast<std::ptrdiff_t>(first), out.size(), out.begin()); },
      x.size(), rate, fftSize, maxSegments);
}

TPowerSpectrum ComplexPowerSpectrum(std::span<const std::complex<float>> x, double rate, std::size_t fftSize,
                                    std::size_t maxSegments) {
  return ComplexPowerSpectrum(
      [x](std::size_t first, std::span<std::complex<float>> out) {
        std::copy_n(x.begin() + static_cast<std::ptrdiff_t>(first), out.size(), out.begin());
      },
      x.size(), rate, fftSize, maxSegments);
}

}  // namespace coherent
