#pragma once
// The eye: the receiver's filtered signal over two symbols around each of
// a few hundred decided symbols, overlaid as a density, the decision
// instant marked at 0. The coherent receiver's matched filter shows its
// in-phase part (and for four or eight phases its quadrature part in a
// second panel); the classic receiver's clock sees the envelope, so its eye
// is the envelope around each strobe its clock made.

#include "TPictureTexts.h"
#include "TPlotFrame.h"
#include "TRunSeen.h"
#include "plot/TBitmap.h"

inline constexpr int kEyeWidth = 800, kEyeHeight = 480;
inline constexpr TPlotBox kEyeBox{80, 48, 780, 430};  // both panels together, a gap between them
inline constexpr double kEyeReach = 1.6;              // matched filter: values from -reach to +reach

TBitmap EyePicture(const TRunSeen& seen, const TPictureTexts& texts);
