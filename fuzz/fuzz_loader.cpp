// Any byte string as a whole recording file: the header decision, the chunk
// walk and the sample decoding must never crash, read out of bounds or throw
// anything but the loader's own EInOutError.
#include <cstddef>
#include <cstdint>

#include "app/RecordingLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TRecording recording;
  recording.Samples = {1, 2, 3};
  recording.SampleCount = 3;
  try {
    const TLoadOutcome outcome = DecodeRecording(data, size, recording);
    if (outcome == TLoadOutcome::Accepted) {
      // The samples lie after byte 20 at the earliest (the first chunk's header).
      if (size <= 42 || 2 * static_cast<std::size_t>(recording.SampleCount) > size - 20) __builtin_trap();
      if (recording.Samples.size() != static_cast<std::size_t>(recording.SampleCount)) __builtin_trap();
    } else if (recording.SampleCount != 3 || recording.Samples.size() != 3) {
      __builtin_trap();  // a refused file must leave the held recording alone
    }
  } catch (const EInOutError&) {
  }
  return 0;
}
