#pragma once
// The spectrogram: time across, frequency up, power as colour (dark blue
// at the noise floor through red to yellow), over the whole recording or a
// view of it. Each transmission's span is marked by dashed white lines at
// its first and last symbol and a bar above it, its carrier track by a
// green line between them.

#include "TPictureTexts.h"
#include "TPlotFrame.h"
#include "TRunSeen.h"
#include "TSpectrogram.h"
#include "plot/TBitmap.h"

inline constexpr int kSpectrogramWidth = 960, kSpectrogramHeight = 520;
inline constexpr TPlotBox kSpectrogramBox{80, 48, 940, 470};
inline constexpr TColor kSpanMark = 0xFFFFFF;   // a burst's edges
inline constexpr TColor kTrackMark = 0x40FF40;  // its carrier

// The cells for the picture: one per pixel of its plot area.
TSpectrogram SpectrogramCells(const TSamplesView& samples, const TSpectrogramView& view);
// The colour of a level: share 0 the floor, 1 the strongest.
TColor LevelColour(double share) noexcept;

TBitmap SpectrogramPicture(const TRunSeen& seen, const TSpectrogram& cells, const TPictureTexts& texts);
// The same drawn on a given image and plot area (the window's view); the
// cells must have one column and row per pixel of the box.
void DrawSpectrogram(TBitmap& image, const TPlotBox& box, const TRunSeen& seen, const TSpectrogram& cells,
                     const TPictureTexts& texts);
