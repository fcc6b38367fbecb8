#include "TRunDisplays.h"

#include <algorithm>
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
  Show({false, carrierFreq, static_cast<double>(sampleRate)});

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
  Show({true, carrierFreq, sampleRate});
  imVec_.BrushColor = clYellow;
}

void TRunDisplays::Show(const TShown& shown) {
  // A zoom chosen on one kind of spectrum means other bins on the other.
  if (shown.Complex != Shown_.Complex) ZoomFirst_ = ZoomCount_ = 0;
  Shown_ = shown;
  DrawSpectrum();
}

int TRunDisplays::ShownBins() const noexcept { return Shown_.Complex ? Fourier::FFTSize : Fourier::FFTSize / 2; }

void TRunDisplays::DrawSpectrum() {
  const int width = imSpec_.Width();
  const std::vector<double>& values = Shown_.Complex ? IqSpectrum_ : Spectrum_;
  if (ZoomCount_ == 0) {  // at rest: the whole spectrum, as always
    SpecPlot_.Draw(values.data(), ShownBins(), 0.0, 1, 0);
    const std::int32_t x = Shown_.Complex ? IqMarkerX(Shown_.CarrierHz, Shown_.SampleRate, width)
                                          : MarkerX(Shown_.CarrierHz, static_cast<std::int32_t>(Shown_.SampleRate), width);
    imSpec_.MoveTo(x, 0);
    imSpec_.LineTo(x, imSpec_.Height());
    return;
  }
  SpecPlot_.Draw(values.data() + ZoomFirst_, ZoomCount_, 0.0, 1, 0);
  // The carrier's place among all the bins shown at rest (I/Q from -fs/2).
  const double bin = (Shown_.CarrierHz / Shown_.SampleRate + (Shown_.Complex ? 0.5 : 0.0)) * Fourier::FFTSize;
  const std::int32_t x = RoundToInt((bin - ZoomFirst_) / ZoomCount_ * width);
  imSpec_.MoveTo(x, 0);
  imSpec_.LineTo(x, imSpec_.Height());
}

void TRunDisplays::ZoomSpectrum(int first, int count) {
  const int all = ShownBins();
  count = std::clamp(count, std::min(MinZoomBins, all), all);
  first = std::clamp(first, 0, all - count);
  ZoomFirst_ = count == all ? 0 : first;
  ZoomCount_ = count == all ? 0 : count;
  if (Shown_.SampleRate > 0.0) DrawSpectrum();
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
