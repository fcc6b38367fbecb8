/*
 * Converts test bits between text, vectors holding one bit per byte, and 64-bit words filled from
 * the lowest bit up; the byte vector is the form between the other two.
 */
#pragma once
// Bits written as text ("0110...", blanks ignored) for readable fixtures,
// and packed the way the framing classes take them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::uint8_t> BitsOf(std::string_view text) {
  std::vector<std::uint8_t> bits;
  for (const char c : text)
    if (c == '0' || c == '1') bits.push_back(static_cast<std::uint8_t>(c - '0'));
  return bits;
}

inline std::string TextOf(const std::vector<std::uint8_t>& bits) {
  std::string text;
  for (const auto b : bits) text += static_cast<char>('0' + b);
  return text;
}

inline std::vector<std::uint64_t> Pack(const std::vector<std::uint8_t>& bits) {
  // One word more than needed, so even no bits give a valid pointer: 65 bits take 3 words.
  std::vector<std::uint64_t> words((bits.size() + 63) / 64 + 1, 0);
  // Entries must be 0 or 1, or they would spill into later bits.
  for (std::size_t i = 0; i < bits.size(); ++i) words[i / 64] |= std::uint64_t{bits[i]} << (i % 64);
  return words;
}

inline std::vector<std::uint8_t> Unpack(const std::vector<std::uint64_t>& words, std::size_t count) {
  std::vector<std::uint8_t> bits(count);
  for (std::size_t i = 0; i < count; ++i) bits[i] = static_cast<std::uint8_t>((words[i / 64] >> (i % 64)) & 1);
  return bits;
}
