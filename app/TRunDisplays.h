#pragma once
// The run's displays: the spectrum of each block with the carrier marker, the
// progress value, and one pixel per decided symbol in the vector diagram.
// Everything is drawn into the window's two image bitmaps; the window only
// shows them. Also owns the FFT set-up and tear-down of the program.

#include <cstdint>
#include <span>
#include <vector>

#include "fourier/Fourier.h"
#include "plot/uWinProc.h"

inline constexpr double VectorScale = 150.0;  // signal units per pixel in the vector diagram

// The carrier marker's column: round(carrierFreq / sampleRate * 2.0 * width).
std::int32_t MarkerX(double carrierFreq, std::int32_t sampleRate, int width) noexcept;
// The marker's column on the spectrum of complex baseband (I/Q), which runs
// from -sampleRate/2 at the left edge to +sampleRate/2 at the right, 0 Hz in
// the middle: round((carrierFreq / sampleRate + 0.5) * width).
std::int32_t IqMarkerX(double carrierFreq, double sampleRate, int width) noexcept;
// The progress bar's value for a block: round(blockPos / sampleCount * 100.0).
std::int32_t ProgressValue(std::int32_t blockPos, std::int32_t sampleCount) noexcept;

class TRunDisplays {
 public:
  // The start-up set-up, in order: imSpec's pen red, SpecPlot over imSpec
  // (yellow on black, paints it black), imVec's brush black, VecPlot over
  // imVec (paints it black), Spectrum of FFTSize zeros, InitFFT(FFTSize, 3)
  // (Hamming), FFTBlock of FFTSize zeros. Fourier::FFTSize must already be set.
  TRunDisplays(TBitmap& imSpec, TBitmap& imVec);
  ~TRunDisplays();
  TRunDisplays(const TRunDisplays&) = delete;
  TRunDisplays& operator=(const TRunDisplays&) = delete;

  // The tear-down at close: releases the FFT tables.
  void TearDown();

  // Fills imVec black (brush black, whole canvas).
  void ClearVector();
  // The block display for the block starting at blockPos: windowed FFT of
  // the raw samples, the 512 magnitudes drawn by SpecPlot, the red marker,
  // then imVec's brush yellow. Returns the progress value to show.
  std::int32_t BlockDisplay(std::span<const std::int16_t> samples, std::int32_t blockPos,
                            std::int32_t sampleCount, double carrierFreq, std::int32_t sampleRate);
  // The same for a block of complex baseband samples (I/Q, FFTSize of
  // them): the windowed FFT's FFTSize magnitudes drawn from -sampleRate/2
  // to +sampleRate/2, so that a signal below the centre frequency shows
  // left of the middle, and the red marker at the signed carrierFreq.
  void IqBlockDisplay(std::span<const TComplex> block, double carrierFreq, double sampleRate);
  // One yellow pixel at the strobe's (I, Q) point; nothing outside the image.
  void StrobePoint(const TComplex& mixed);

  // The spectrum's frequency zoom: the bins [first, first + count) of those
  // shown at rest (FFTSize / 2 for a real block, FFTSize for an I/Q one,
  // counted from -fs/2) across the picture, the marker where its carrier
  // falls among them. At rest (all bins) the drawing is the one above.
  // count is kept within MinZoomBins .. all and first within the bins; the
  // last block's spectrum is drawn again at once when one was. A block of
  // the other kind puts the zoom back to rest.
  static constexpr int MinZoomBins = 32;
  void ZoomSpectrum(int first, int count);
  void ResetSpectrumZoom() { ZoomSpectrum(0, ShownBins()); }
  int ZoomFirst() const noexcept { return ZoomFirst_; }
  int ZoomCount() const noexcept { return ZoomCount_ > 0 ? ZoomCount_ : ShownBins(); }
  // The vector diagram's image (the coherent run draws its density there).
  TBitmap& VectorImage() noexcept { return imVec_; }

  const std::vector<double>& Spectrum() const noexcept { return Spectrum_; }
  const std::vector<double>& IqSpectrum() const noexcept { return IqSpectrum_; }

 private:
  TBitmap& imSpec_;
  TBitmap& imVec_;
  TWin SpecPlot_;
  TWin VecPlot_;
  std::vector<double> Spectrum_;  // FFTSize magnitudes; the upper half stays 0
  std::vector<double> IqSpectrum_;  // FFTSize magnitudes of the last I/Q block, from -fs/2 up
  TArrComplex FFTBlock_;          // the windowed block, transformed in place
  int ZoomFirst_ = 0;             // first bin shown
  int ZoomCount_ = 0;             // bins shown; 0: all (at rest)
  struct TShown {                 // the spectrum last drawn
    bool Complex = false;         // an I/Q block's, -fs/2 .. fs/2; else a real one's, 0 .. fs/2
    double CarrierHz = 0.0;       // its marker
    double SampleRate = 0.0;      // Hz; 0 while nothing was drawn
  } Shown_;
  void Show(const TShown& shown);
  int ShownBins() const noexcept;  // FFTSize for I/Q, FFTSize / 2 for real
  void DrawSpectrum();
};
