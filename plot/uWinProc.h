#pragma once
// Plotting: the raster layer and the plot window.
#include "Rounding.h"
#include "TBitmap.h"
#include "TWin.h"
