// Any byte string as SigMF metadata and as raw I/Q or real samples of every
// coding, read through the recording reader: never a crash, an out-of-bounds
// read or any exception but the reader's own EAudioError. (Audio files go
// through libsndfile, which has fuzzing of its own.) Complex data goes
// through the decimating front end too, as a fast capture.
#include <sys/mman.h>
#include <unistd.h>

#include <complex>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "audio/EAudioError.h"
#include "audio/SigMF.h"
#include "audio/TAudioReader.h"
#include "audio/ToCoherent.h"

namespace {

// The first byte picks the coding, the rest is the file.
const char* const kTypes[] = {"cf32", "cs16", "cu8", "rf64_be", "ri32_le", "cu16_be", "ri8", "cu32_le"};

void ReadRaw(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const int fd = ::memfd_create("fuzz", 0);
  if (fd < 0) return;
  if (::write(fd, data + 1, size - 1) == static_cast<ssize_t>(size - 1) && ::lseek(fd, 0, SEEK_SET) == 0) {
    TReadOptions options;
    options.RawType = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    options.SampleRate = 8000.0;
    try {
      TAudioReader reader(fd, "fuzz", options);
      std::size_t total = 0;
      if (reader.Complex()) {
        std::vector<std::complex<float>> block(7);
        for (std::size_t got; (got = reader.Read(std::span(block))) > 0;) total += got;
      } else {
        std::vector<float> block(7);
        for (std::size_t got; (got = reader.Read(std::span(block))) > 0;) total += got;
      }
      if (static_cast<std::int64_t>(total) != reader.Info().Frames) __builtin_trap();
    } catch (const EAudioError&) {
    }
    // The same bytes as a radio's capture: the decimating front end's survey
    // (read at positions) and its mixer and decimator.
    options.SampleRate = 1e6;
    try {
      if (::lseek(fd, 0, SEEK_SET) != 0) __builtin_trap();
      TAudioReader reader(fd, "fuzz", options);
      if (reader.Complex()) {
        const TCoherentInput input = ReadCoherentInput(reader, {});
        if (input.Recording.SampleRate > MaxSampleRate || input.InputSamples != reader.Info().Frames) __builtin_trap();
      }
    } catch (const EAudioError&) {
    }
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream meta(std::string(reinterpret_cast<const char*>(data), size));
  try {
    const TSigMFRecording recording = ParseSigMF(meta, "fuzz.sigmf-meta");
    if (!(recording.SampleRate > 0.0)) __builtin_trap();
  } catch (const EAudioError&) {
  }
  ReadRaw(data, size);
  return 0;
}
