#pragma once
// What a refused recording actually is, for the command line's message, so
// that the user knows what to convert: "stereo, 44100 Hz, 16-bit".

#include <string>

#include "app/RecordingLoader.h"

// Read from the same fixed header offsets the loader's acceptance test reads
// (format tag 20, channels 22, sample rate 24, bits per sample 34).
std::string DescribeWav(const TFileStart& start);
