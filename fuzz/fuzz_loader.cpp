// Any byte string as a whole recording file: the header decision and the
// sample decoding must never crash, read out of bounds or throw anything but
// the loader's own EInOutError.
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
      if (recording.SampleCount != static_cast<std::int64_t>(size - 44) / 2) __builtin_trap();
      if (recording.Samples.size() != static_cast<std::size_t>(recording.SampleCount)) __builtin_trap();
    } else if (recording.SampleCount != 3 || recording.Samples.size() != 3) {
      __builtin_trap();  // a refused file must leave the held recording alone
    }
  } catch (const EInOutError&) {
  }
  return 0;
}
