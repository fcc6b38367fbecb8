#pragma once
// Writing recordings in the one form the receiver accepts: the canonical
// 44-byte WAV header (PCM, mono, 8000 Hz, 16 bits) followed directly by the
// samples, little-endian.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr std::size_t WavHeaderBytes = 44;

// Rounds to the nearest integer (ties to even) and clips to -32768..32767.
std::int16_t RoundToPcm16(double v);

// The header for sampleCount samples: "RIFF", 36 + 2n, "WAVE", "fmt ", 16,
// tag 1, 1 channel, 8000 Hz, 16000 bytes/s, align 2, 16 bits, "data", 2n.
// Throws std::invalid_argument when 2n + 36 does not fit in 32 bits.
std::array<unsigned char, WavHeaderBytes> WavHeader(std::uint64_t sampleCount);

// The samples as the file holds them, low byte first: 2 samples.size() bytes at at.
void PutWavSamples(std::span<const std::int16_t> samples, unsigned char* at);

// The whole file: header then samples, low byte first.
std::vector<unsigned char> WavBytes(const std::vector<std::int16_t>& samples);

// Writes WavBytes(samples) to path (replacing the file). Throws
// std::runtime_error naming the path when it cannot be written.
void WriteWav(const std::string& path, const std::vector<std::int16_t>& samples);
