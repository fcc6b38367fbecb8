#pragma once
// The constellation: every decided point of the run on the I/Q plane, the
// ideal points on the unit circle (digit k at angle 2 pi k / M) and the
// borders of their decision regions (the rays half a step between them).
// Up to kDotsAtMost points are drawn as dots; more as a density. The
// second title line gives the count, the EVM and Es/N0.

#include "TPictureTexts.h"
#include "TRunSeen.h"
#include "plot/TBitmap.h"
#include "TPlotFrame.h"

inline constexpr int kConstellationWidth = 560, kConstellationHeight = 570;
inline constexpr double kConstellationReach = 1.5;  // the axes run from -reach to +reach
inline constexpr std::size_t kDotsAtMost = 2000;
inline constexpr TPlotBox kConstellationBox{80, 48, 540, 508};  // square: the same scale on both axes

TBitmap ConstellationPicture(const TRunSeen& seen, const TPictureTexts& texts);

// The points alone as a density over the whole of image (the window's
// vector diagram): the origin at its centre (width / 2, height / 2), the
// unit circle radius pixels out, Q upwards; pixels without points keep
// their colour.
void DrawPointDensity(TBitmap& image, const std::vector<std::complex<float>>& points, double radius);
