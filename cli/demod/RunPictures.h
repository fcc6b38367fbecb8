#pragma once
// korvane-demod --plot: the run's four pictures as PNG files,
//   PREFIX-constellation.png, PREFIX-eye.png, PREFIX-spectrum.png,
//   PREFIX-spectrogram.png,
// with English labels. With several input files each file's pictures take
// the prefix PREFIX-FILE (FILE the input's name without folder and
// extension; "stdin" for -).

#include <string>

#include "pictures/TRunSeen.h"
#include "pictures/TSamplesView.h"

std::string PicturePrefix(const std::string& prefix, const std::string& file, bool several);

// Draws and writes the four; throws std::system_error when a file cannot be
// written, with failedPath naming it (cleared when all four were written).
void WriteRunPictures(const std::string& prefix, const TRunSeen& seen, const TSamplesView& samples,
                      std::string& failedPath);
