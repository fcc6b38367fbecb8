/*
 * Turns a stretch of a recording into a grid of decibel values, with all the work done in the
 * constructor. It picks an FFT length from the height of a band and gives each row a range of
 * bins. Then, column by column, it adds up the power of several windowed frames and averages it
 * over each row's bins. The grid is set to the floor level first, so an early return or a skipped
 * column still leaves readable cells.
 */
#include "TSpectrogram.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "coherent/common/FftPlan.h"
#include "coherent/common/PowerSpectrum.h"

namespace {

constexpr std::size_t kSmallestFft = 64, kLargestFft = 16384;
constexpr double kFloorPower = 1e-20;  // added before the logarithm: silence is a deep blue, not minus infinity

}  // namespace

TSpectrogramView WholeView(const TSamplesView& samples) noexcept {
  const double half = samples.SampleRate / 2.0;
  return {0.0, samples.Seconds(), samples.Complex() ? -half : 0.0, half};
}

TSpectrogram::TSpectrogram(const TSamplesView& samples, const TSpectrogramView& view, int columns, int rows)
    : View_(view), Columns_(columns), Rows_(rows) {
  if (columns < 1 || rows < 1 || !(view.ToS > view.FromS) || !(view.HighHz > view.LowHz))
    throw std::invalid_argument("a spectrogram needs cells and positive spans");
  const double fs = samples.SampleRate;
  const std::size_t n = samples.Size();
  const double bandHz = (view.HighHz - view.LowHz) / rows;
  // Bins no wider than a band need size >= fs / bandHz. At 8000 Hz, 4000 Hz over 400 rows gives 10
  // Hz bands, so 800 is needed and 1024 is taken, with bins 7.8125 Hz apart.
  std::size_t size = coherent::PowerOfTwoAbove(static_cast<std::size_t>(std::ceil(fs / bandHz)));
  size = std::clamp(size, kSmallestFft, kLargestFft);
  while (size > kSmallestFft && size > n) size /= 2;
  FftSize_ = size;
  Db_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), static_cast<float>(10.0 * std::log10(kFloorPower)));
  // A recording shorter than the smallest frame stays at the floor. Past this point n >= size
  // holds, which keeps the unsigned n - size below from wrapping.
  if (n < size) return;

  const bool complex = samples.Complex();
  coherent::TFftPlan plan(size, complex ? coherent::TFftPlan::TInput::Complex : coherent::TFftPlan::TInput::Real);
  std::vector<float> window(size);
  // Hann window with period size. The mean of its square is 0.375, the factor that scale divides
  // out again.
  for (std::size_t i = 0; i < size; ++i) window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / size));

  // Each row's bins [first, end) in the transform's output order; for I/Q
  // the negative frequencies sit in the upper half.
  const std::size_t bins = plan.OutSize();
  auto binOf = [&](double hz) {  // the bin at hz, as a real index before wrapping
    return hz * static_cast<double>(size) / fs;
  };
  std::vector<std::pair<long, long>> rowBins(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    const double lo = binOf(view.LowHz + bandHz * r), hi = binOf(view.LowHz + bandHz * (r + 1));
    // Rounding both edges up makes neighbouring rows meet without sharing a bin. With 7.8125 Hz
    // bins and 10 Hz bands from 0, row 0 spans 0 to 1.28 and takes bins 0 and 1; row 1 spans 1.28
    // to 2.56 and takes bin 2.
    long first = static_cast<long>(std::ceil(lo)), end = static_cast<long>(std::ceil(hi));
    // A band that falls between two bins, say 2.1 to 2.6, takes the one nearest its middle, here
    // 2. No range is empty, so the mean below never divides by zero.
    if (end <= first) first = static_cast<long>(std::lround((lo + hi) / 2.0)), end = first + 1;
    rowBins[static_cast<std::size_t>(r)] = {first, end};
  }
  auto wrap = [&](long k) -> std::size_t {
    // The remainder of a negative k is negative or zero, hence the second addition: with size
    // 1024, k = -3 lands on 1021.
    if (complex) return static_cast<std::size_t>(((k % static_cast<long>(size)) + static_cast<long>(size)) % static_cast<long>(size));
    // A real recording has no bins outside this range, so bands beyond either end repeat the edge
    // bin.
    return static_cast<std::size_t>(std::clamp(k, 0L, static_cast<long>(bins) - 1));
  };

  std::vector<double> power(bins);
  const double first = view.FromS * fs, span = (view.ToS - view.FromS) * fs;
  for (int c = 0; c < columns; ++c) {
    const double a = first + span * c / columns, b = first + span * (c + 1) / columns;
    const auto lastStart = static_cast<double>(n - size);
    std::vector<std::size_t> starts;
    const auto frames = static_cast<std::size_t>(std::floor((b - a) / static_cast<double>(size)));
    if (frames == 0) {
      starts.push_back(static_cast<std::size_t>(std::clamp(std::round((a + b) / 2.0 - size / 2.0), 0.0, lastStart)));
    } else {
      const std::size_t used = std::min(frames, kFramesPerColumn);
      // The stride puts the last frame's end at b. With size 1024, a stretch of 10240 samples
      // gives 10 frames 1024 apart; one of 40960 is capped at 32 frames about 1288 apart, leaving
      // gaps. A single frame starts at a, and the max avoids dividing by zero.
      const double stride = (b - a - static_cast<double>(size)) / static_cast<double>(std::max<std::size_t>(1, used - 1));
      for (std::size_t k = 0; k < used; ++k)
        starts.push_back(static_cast<std::size_t>(std::clamp(std::round(a + stride * k), 0.0, lastStart)));
    }
    // The starts were clamped into the recording, so without this test a column outside it would
    // show the samples at its nearest edge.
    if (a >= static_cast<double>(n) || b <= 0.0) continue;  // beyond the recording: left at the floor
    std::fill(power.begin(), power.end(), 0.0);
    for (std::size_t start : starts) {
      if (complex) {
        std::complex<float>* in = plan.ComplexIn();
        for (std::size_t i = 0; i < size; ++i) in[i] = samples.Iq[start + i] * window[i];
      } else {
        float* in = plan.RealIn();
        samples.ReadReal(start, std::span<float>(in, size));
        for (std::size_t i = 0; i < size; ++i) in[i] *= window[i];
      }
      plan.Execute();
      const std::complex<float>* out = plan.Out();
      // Powers are added, not complex amplitudes, since frames with differing phases would cancel
      // each other.
      for (std::size_t k = 0; k < bins; ++k) power[k] += std::norm(out[k]);
    }
    // Scaled as a density, so a view's levels do not depend on the FFT's length.
    const double scale = 1.0 / (static_cast<double>(starts.size()) * fs * static_cast<double>(size) * 0.375);
    for (int r = 0; r < rows; ++r) {
      const auto [from, to] = rowBins[static_cast<std::size_t>(r)];
      double sum = 0.0;
      for (long k = from; k < to; ++k) sum += power[wrap(k)];
      const double mean = sum / static_cast<double>(to - from) * scale;
      Db_[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)] =
          static_cast<float>(10.0 * std::log10(mean + kFloorPower));
    }
  }
}
