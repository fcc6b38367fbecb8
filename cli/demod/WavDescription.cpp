/*
 * Turns the first bytes of a refused file into a short phrase, testing in turn the size, the RIFF
 * and WAVE marks, and then the format fields.
 */
#include "WavDescription.h"

#include <cstdint>
#include <cstring>

namespace {

std::uint32_t Word32(const unsigned char* p) noexcept {
  // Least significant byte first, as WAV stores numbers: 44 AC 00 00 gives 68 + 172 * 256 = 44100.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
unsigned Word16(const unsigned char* p) noexcept { return static_cast<unsigned>(p[0] | p[1] << 8); }

}  // namespace

std::string DescribeWav(const TFileStart& start) {
  const unsigned char* bytes = start.Header;
  const std::int64_t size = start.Size;
  // Tested first: a shorter file has no complete header, so the fields below cannot be read from
  // it.
  if (size < 44) return "only " + std::to_string(size) + (size == 1 ? " byte" : " bytes");
  if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return "not a WAV file";
  const unsigned tag = Word16(bytes + 20), channels = Word16(bytes + 22), bits = Word16(bytes + 34);
  std::string text = channels == 1 ? "mono" : channels == 2 ? "stereo" : std::to_string(channels) + " channels";
  text += ", " + std::to_string(Word32(bytes + 24)) + " Hz, " + std::to_string(bits) + "-bit";
  if (tag == 3) text += " floating point";
  else if (tag != 1) text += ", format tag " + std::to_string(tag) + " (not plain PCM)";
  return text;
}
