/*
 * Builds a whole WAV image in memory and then writes it in one go. WriteWav calls WavBytes, which
 * asks WavHeader for the header first, so too long a recording is refused before the buffer is
 * allocated or the target file is opened. All multi-byte values pass through Put16 and Put32,
 * which makes the bytes independent of the host's byte order.
 */
#include "WavFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

void Put16(unsigned char* at, std::uint16_t v) {
  at[0] = static_cast<unsigned char>(v & 0xFF);
  at[1] = static_cast<unsigned char>(v >> 8);
}

void Put32(unsigned char* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::array<unsigned char, WavHeaderBytes> WavHeader(std::uint64_t sampleCount) {
  const std::uint64_t dataBytes = 2 * sampleCount;
  // Tested first because doubling a 64-bit count can wrap: 2^63 samples would give dataBytes 0 and
  // pass the second test.
  if (sampleCount > std::numeric_limits<std::uint32_t>::max() / 2 ||
      dataBytes + 36 > std::numeric_limits<std::uint32_t>::max())
    throw std::invalid_argument("a WAV file holds at most 2147483629 samples");

  std::array<unsigned char, WavHeaderBytes> h{};
  std::memcpy(&h[0], "RIFF", 4);
  Put32(&h[4], static_cast<std::uint32_t>(dataBytes + 36));
  std::memcpy(&h[8], "WAVE", 4);
  std::memcpy(&h[12], "fmt ", 4);
  Put32(&h[16], 16);     // format chunk size
  Put16(&h[20], 1);      // PCM
  Put16(&h[22], 1);      // mono
  Put32(&h[24], 8000);   // samples per second
  Put32(&h[28], 16000);  // bytes per second
  Put16(&h[32], 2);      // bytes per sample frame
  Put16(&h[34], 16);     // bits per sample
  std::memcpy(&h[36], "data", 4);
  Put32(&h[40], static_cast<std::uint32_t>(dataBytes));
  return h;
}

void PutWavSamples(std::span<const std::int16_t> samples, unsigned char* at) {
  for (std::int16_t s : samples) {
    Put16(at, static_cast<std::uint16_t>(s));
    at += 2;
  }
}

std::vector<unsigned char> WavBytes(const std::vector<std::int16_t>& samples) {
  const auto header = WavHeader(samples.size());
  std::vector<unsigned char> bytes(WavHeaderBytes + 2 * samples.size());
  std::memcpy(bytes.data(), header.data(), WavHeaderBytes);
  PutWavSamples(samples, bytes.data() + WavHeaderBytes);
  return bytes;
}

void WriteWav(const std::string& path, const std::vector<std::int16_t>& samples) {
  const std::vector<unsigned char> bytes = WavBytes(samples);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) throw std::runtime_error("cannot create '" + path + "'");
  // If the write falls short, file still owns the stream and closes it during the throw. Otherwise
  // release() hands it to fclose, so it is closed once; buffered data may only fail to reach the
  // disk there, hence the check of its result.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  if (!written || std::fclose(file.release()) != 0)
    throw std::runtime_error("cannot write '" + path + "'");
}

std::int16_t RoundToPcm16(double v) {
  const double r = std::nearbyint(v);  // default rounding mode: ties to even
  // Clipping comes before the cast, since converting an out-of-range double to int16_t is
  // undefined. 2.5 gives 2, 3.5 gives 4 and 40000.0 gives 32767.
  if (r >= 32767.0) return 32767;
  if (r <= -32768.0) return -32768;
  return static_cast<std::int16_t>(r);
}
