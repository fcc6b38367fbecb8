#include "ToCoherent.h"

#include <cstdint>
#include <cstring>

#include "EAudioError.h"
#include "ReadAll.h"

namespace {

// A value that is no finite number (NaN, infinity) makes the file damaged,
// as for the classic receiver. Tested on the bits (an exponent of all ones),
// an integer reduction the compiler vectorises: a few ms for 30 minutes.
void CheckNumbers(const TAudioReader& reader, const float* x, std::size_t count) {
  constexpr std::uint32_t kExponent = 0x7f800000u;
  std::uint32_t any = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &x[i], sizeof bits);
    any |= (bits & kExponent) == kExponent;
  }
  if (any != 0) throw EAudioError(reader.Name(), "damaged (samples that are not numbers)");
}

}  // namespace

coherent::TRecording ReadCoherentRecording(TAudioReader& reader) {
  coherent::TRecording recording;
  recording.SampleRate = reader.SampleRate();
  recording.Complex = reader.Complex();
  if (reader.Complex()) {
    ReadAll(reader, recording.Iq);
    CheckNumbers(reader, reinterpret_cast<const float*>(recording.Iq.data()), 2 * recording.Iq.size());
  } else {
    ReadAll(reader, recording.Real);
    CheckNumbers(reader, recording.Real.data(), recording.Real.size());
  }
  return recording;
}

coherent::TRecording ReadCoherentRecording(const std::string& path, const TReadOptions& options) {
  TAudioReader reader(path, options);
  return ReadCoherentRecording(reader);
}
