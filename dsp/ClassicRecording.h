#pragma once
// A recording as the classic receiver takes it: 16-bit samples at 8000 Hz,
// one channel. The loader, the recording reader and the engine all pass it,
// so it lives here, below all of them, and holds nothing but the samples.

#include <cstdint>
#include <vector>

#include "TDefaultInitAllocator.h"

// A recording's samples; growing the array leaves the new samples
// uninitialised for the loader to read over.
using TSampleVector = std::vector<std::int16_t, TDefaultInitAllocator<std::int16_t>>;

struct TRecording {
  TSampleVector Samples;
  std::int32_t SampleCount = 0;  // samples, from the data chunk (or the file size)
};
