#pragma once
// Power over time and frequency, cell by cell, for the spectrogram picture:
// the view's time span cut into Columns stretches and its frequency span
// into Rows bands. Each column is the mean of Hann-windowed FFT frames laid
// end to end over its stretch (at most kFramesPerColumn of them, spread
// evenly; one frame at its centre when the stretch is shorter than a
// frame), so a burst anywhere in the stretch shows. Each cell is the mean
// power of the FFT bins whose frequency falls in its band (the nearest bin
// when none does), in dB. The FFT is the shortest power of two (64 to
// 16384) whose bins are no wider than a band.

#include <cstddef>
#include <vector>

#include "TSamplesView.h"

struct TSpectrogramView {
  double FromS = 0.0, ToS = 0.0;     // seconds from the recording's start
  double LowHz = 0.0, HighHz = 0.0;  // the frequencies shown
};

// The whole recording: 0 to its length, 0 (or -rate/2 for I/Q) to rate/2.
TSpectrogramView WholeView(const TSamplesView& samples) noexcept;

inline constexpr std::size_t kFramesPerColumn = 32;

class TSpectrogram {
 public:
  TSpectrogram() = default;
  // columns, rows >= 1; the view's spans must be positive.
  TSpectrogram(const TSamplesView& samples, const TSpectrogramView& view, int columns, int rows);

  int Columns() const noexcept { return Columns_; }
  int Rows() const noexcept { return Rows_; }
  const TSpectrogramView& View() const noexcept { return View_; }
  std::size_t FftSize() const noexcept { return FftSize_; }
  // Power in dB of the cell; row 0 is the lowest band.
  float Db(int column, int row) const noexcept {
    return Db_[static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns_) + static_cast<std::size_t>(column)];
  }

 private:
  TSpectrogramView View_;
  int Columns_ = 0, Rows_ = 0;
  std::size_t FftSize_ = 0;
  std::vector<float> Db_;  // Rows_ x Columns_, lowest band first
};
