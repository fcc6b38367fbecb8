#pragma once
// How raw I/Q and SigMF recordings store their numbers, named as SigMF names
// them: "cf32_le" (complex, 32-bit float, little-endian), "ri16_be" (real,
// 16-bit signed, big-endian), "cu8" (complex, unsigned 8-bit) and so on.
// Complex values are stored I then Q.
//
// Decoding gives floats on one scale for every coding: floats as stored,
// signed integers divided by 2^(bits-1), unsigned ones centred on their
// middle code first (uint8: (x - 128) / 128), so full scale is 1.0.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum class TSampleCoding { Float32, Float64, Int32, Int16, Int8, UInt32, UInt16, UInt8 };

struct TSampleType {
  bool Complex = true;                            // I/Q pairs, or one real value per sample
  TSampleCoding Coding = TSampleCoding::Float32;  // how one value (I, Q or a real sample) is stored
  bool BigEndian = false;                         // byte order of multi-byte values

  std::size_t ValueBytes() const noexcept;
  std::size_t FrameBytes() const noexcept { return ValueBytes() * (Complex ? 2 : 1); }
  std::string Name() const;  // SigMF's name: "cf32_le", "cu8"

  // Converts count values (not frames) from bytes to out. No alignment needed.
  void Decode(const unsigned char* bytes, std::size_t count, float* out) const noexcept;
};

bool operator==(const TSampleType& a, const TSampleType& b) noexcept;

// A SigMF datatype ("cf32_le", "ri16_le", "cu8", ...); none for anything
// else. Multi-byte codings must state their byte order, 8-bit ones must not.
std::optional<TSampleType> SampleTypeFromSigMF(std::string_view datatype);

// A raw I/Q file's kind from its short name, the extension that radio tools
// use ("cf32", "cs16", "cu8", "cs8": interleaved I/Q, little-endian), or from a
// SigMF datatype; none for anything else.
std::optional<TSampleType> RawSampleType(std::string_view name);

// The raw I/Q kind of a file by its extension (.cf32, .cs16, .cu8, .cs8, in any
// case); none for any other name.
std::optional<TSampleType> RawSampleTypeOfPath(const std::string& path);
