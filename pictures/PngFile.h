#pragma once
// A bitmap written as a PNG file (8-bit RGB), through libpng. The file is
// written beside the target and renamed onto it once complete, so a failed
// write leaves no partial picture. Throws std::system_error with the
// system's error code when the file cannot be written (EIO when libpng
// failed), std::invalid_argument for an empty bitmap.

#include <string>

#include "plot/TBitmap.h"

void WritePng(const TBitmap& bitmap, const std::string& path);
