#pragma once
// What a refused recording actually is, for the command line's message, so
// that the user knows what to convert: "stereo, 44100 Hz, 16-bit".

#include <cstddef>
#include <string>

// Read from the same fixed header offsets the loader's acceptance test reads
// (format tag 20, channels 22, sample rate 24, bits per sample 34). bytes
// holds the file's first min(size, 44) bytes; size is the file's size.
std::string DescribeWav(const unsigned char* bytes, std::size_t size);
