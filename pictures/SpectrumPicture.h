#pragma once
// The spectrum: the recording's averaged power spectrum in dB (0 dB its
// strongest bin), the band the receiver worked in shaded, its carrier as a
// red line and the symbol rate as green dashed lines half a symbol rate on
// either side of it (the edges of a Nyquist pulse's band).

#include <optional>
#include <utility>

#include "TPictureTexts.h"
#include "TPlotFrame.h"
#include "TRunSeen.h"
#include "TSamplesView.h"
#include "coherent/common/PowerSpectrum.h"
#include "plot/TBitmap.h"

inline constexpr int kSpectrumWidth = 800, kSpectrumHeight = 460;
inline constexpr TPlotBox kSpectrumBox{80, 48, 780, 410};
inline constexpr TColor kBandShade = 0xF5E6D8;  // light blue

// The averaged spectrum as the coherent receiver's first pass reads it:
// bins of 4 Hz at most, at most 1024 segments spread over the recording.
coherent::TPowerSpectrum AverageSpectrum(const TSamplesView& samples);

// lowHz, highHz: the frequencies shown; all of the spectrum when empty.
TBitmap SpectrumPicture(const TRunSeen& seen, const coherent::TPowerSpectrum& spectrum, const TPictureTexts& texts,
                        std::optional<std::pair<double, double>> shownHz = {});
