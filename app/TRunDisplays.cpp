#include "TRunDisplays.h"

#include <cstddef>

namespace {

// The image's pen (or brush) colour must be set before the plot over it is
// made, so these run inside the member initialisers, in their order.
TBitmap& WithPen(TBitmap& image, TColor colour) noexcept {
  image.PenColor = colour;
  return image;
}
TBitmap& WithBrush(TBitmap& image, TColor colour) noexcept {
  image.BrushColor = colour;
  return image;
}

// The FFT tables (Hamming window) come before the block buffer.
TArrComplex InitFFTAndBlock() {
  Fourier::InitFFT(Fourier::FFTSize, 3);
  return TArrComplex(static_cast<std::size_t>(Fourier::FFTSize));
}

}  // namespace

std::int32_t MarkerX(double carrierFreq, std::int32_t sampleRate, int width) noexcept {
  return RoundToInt(carrierFreq / static_cast<double>(sampleRate) * 2.0 * static_cast<double>(width));
}

std::int32_t IqMarkerX(double carrierFreq, double sampleRate, int width) noexcept {
  return RoundToInt((carrierFreq / sampleRate + 0.5) * static_cast<double>(width));
}

std::int32_t ProgressValue(std::int32_t blockPos, std::int32_t sampleCount) noexcept {
  return RoundToInt(static_cast<double>(blockPos) / static_cast<double>(sampleCount) * 100.0);
}

TRunDisplays::TRunDisplays(TBitmap& imSpec, TBitmap& imVec)
    : imSpec_(imSpec),
      imVec_(imVec),
      SpecPlot_(WithPen(imSpec, clRed), clYellow, clBlack),
      VecPlot_(WithBrush(imVec, clBlack), clYellow, clBlack),
      Spectrum_(static_cast<std::size_t>(Fourier::FFTSize), 0.0),
      IqSpectrum_(static_cast<std::size_t>(Fourier::FFTSize), 0.0),
      FFTBlock_(InitFFTAndBlock()) {}

// The FFT tables are the Fourier unit's and are released by TearDown at
// close; another set of displays may still be using them.
TRunDisplays::~TRunDisplays() = default;

void TRunDisplays::TearDown() { Fourier::DoneFFT(); }

void TRunDisplays::ClearVector() {
  imVec_.BrushColor = clBlack;
  imVec_.FillRect(0, 0, imVec_.Width(), imVec_.Height());
}

std::int32_t TRunDisplays::BlockDisplay(std::span<const std::int16_t> samples, std::int32_t blockPos,
                                        std::int32_t sampleCount, double carrierFreq,
                                        std::int32_t sampleRate) {
  const std::int32_t n = Fourier::FFTSize;
  const std::vector<double>& window = Fourier::WinTable;
  // The raw recording, before any filter of the chain.
  const std::int16_t* block = samples.data() + blockPos;
  for (std::int32_t i = 0; i < n; ++i) FFTBlock_[i] = TComplex{static_cast<double>(block[i]) * window[i], 0.0};
  Fourier::FFT(FFTBlock_);
  Fourier::ToPolar(FFTBlock_);
  const std::int32_t half = n / 2;
  for (std::int32_t j = 0; j < half; ++j) Spectrum_[j] = FFTBlock_[j].Re;
  SpecPlot_.Draw(Spectrum_.data(), half, 0.0, 1, 0);

  const std::int32_t x = MarkerX(carrierFreq, sampleRate, imSpec_.Width());
  imSpec_.MoveTo(x, 0);
  imSpec_.LineTo(x, imSpec_.Height());

  const std::int32_t progress = ProgressValue(blockPos, sampleCount);
  imVec_.BrushColor = clYellow;
  return progress;
}

void TRunDisplays::IqBlockDisplay(std::span<const TComplex> block, double carrierFreq, double sampleRate) {
  const std::int32_t n = Fourier::FFTSize;
  const std::vector<double>& window = Fourier::WinTable;
  for (std::int32_t i = 0; i < n; ++i) FFTBlock_[i] = TComplex{block[i].Re * window[i], block[i].Im * window[i]};
  Fourier::FFT(FFTBlock_);
  Fourier::ToPolar(FFTBlock_);
  // The transform's kernel turns forwards (e^(+j 2 pi n k / N)), so bin k
  // holds the frequency -k * fs / n: column j, for (j - n/2) * fs / n, is
  // bin n/2 - j taken modulo n.
  const std::int32_t half = n / 2;
  for (std::int32_t j = 0; j < n; ++j) IqSpectrum_[j] = FFTBlock_[(n + half - j) % n].Re;
  SpecPlot_.Draw(IqSpectrum_.data(), n, 0.0, 1, 0);

  const std::int32_t x = IqMarkerX(carrierFreq, sampleRate, imSpec_.Width());
  imSpec_.MoveTo(x, 0);
  imSpec_.LineTo(x, imSpec_.Height());
  imVec_.BrushColor = clYellow;
}

void TRunDisplays::StrobePoint(const TComplex& mixed) {
  // Worked in 64 bits: a far-away point saturates the rounding at the 32-bit
  // ends, and adding the centre must not overflow.
  const std::int64_t x0 = std::int64_t{imVec_.Width() / 2} + RoundToInt(mixed.Re / VectorScale);
  const std::int64_t y0 = std::int64_t{imVec_.Height() / 2} - RoundToInt(mixed.Im / VectorScale);
  if (x0 < 0 || y0 < 0 || x0 >= imVec_.Width() || y0 >= imVec_.Height()) return;  // outside: not drawn
  const int x = static_cast<int>(x0);
  const int y = static_cast<int>(y0);
  imVec_.FillRect(x, y, x + 1, y + 1);
}
