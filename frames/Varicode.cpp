/*
 * Translates between ASCII characters and PSK31 varicode in both directions from one table of bit
 * strings. Sending looks a character up by its index and writes out its bits with a separator;
 * receiving uses an inverse table, built from the same strings at compile time, so the two
 * directions cannot disagree. Both tables are constant, so no call depends on an earlier one.
 */
#include "Varicode.h"

#include <array>
#include <stdexcept>

namespace frames {

namespace {

// The code of every character 0..127, first bit first.
constexpr std::array<std::string_view, 128> kCodes{
    // 0x00 .. 0x0F: control characters; 0x0A line feed, 0x0D carriage return
    "1010101011", "1011011011", "1011101101", "1101110111", "1011101011", "1101011111", "1011101111", "1011111101",
    "1011111111", "11101111", "11101", "1101101111", "1011011101", "11111", "1101110101", "1110101011",
    // 0x10 .. 0x1F
    "1011110111", "1011110101", "1110101101", "1110101111", "1101011011", "1101101011", "1101101101", "1101010111",
    "1101111011", "1101111101", "1110110111", "1101010101", "1101011101", "1110111011", "1011111011", "1101111111",
    // ' ' ! " # $ % & ' ( ) * + , - . /
    "1", "111111111", "101011111", "111110101", "111011011", "1011010101", "1010111011", "101111111",
    "11111011", "11110111", "101101111", "111011111", "1110101", "110101", "1010111", "110101111",
    // 0 .. 9 : ; < = > ?
    "10110111", "10111101", "11101101", "11111111", "101110111", "101011011", "101101011", "110101101",
    "110101011", "110110111", "11110101", "110111101", "111101101", "1010101", "111010111", "1010101111",
    // @ A .. O
    "1010111101", "1111101", "11101011", "10101101", "10110101", "1110111", "11011011", "11111101",
    "101010101", "1111111", "111111101", "101111101", "11010111", "10111011", "11011101", "10101011",
    // P .. Z [ \ ] ^ _
    "11010101", "111011101", "10101111", "1101111", "1101101", "101010111", "110110101", "101011101",
    "101110101", "101111011", "1010101101", "111110111", "111101111", "111111011", "1010111111", "101101101",
    // ` a .. o
    "1011011111", "1011", "1011111", "101111", "101101", "11", "111101", "1011011",
    "101011", "1101", "111101011", "10111111", "11011", "111011", "1111", "111",
    // p .. z { | } ~ DEL
    "111111", "110111111", "10101", "10111", "101", "110111", "1111011", "1101011",
    "11011111", "1011101", "111010101", "1010110111", "110111011", "1010110101", "1011010111", "1110110101",
};

constexpr std::uint32_t kMaxCode = 1u << 10;  // every code has at most 10 bits

// Reads the string as a binary number: "1011" goes 1, 2, 5, 11. Since every code starts with 1,
// codes of different lengths cannot share a value.
constexpr std::uint32_t ValueOf(std::string_view code) {
  std::uint32_t v = 0;
  for (const char c : code) v = (v << 1) | static_cast<std::uint32_t>(c == '1');
  return v;
}

// Code value -> character, -1 for none.
constexpr std::array<std::int8_t, kMaxCode> MakeInverse() {
  std::array<std::int8_t, kMaxCode> inverse{};
  // Zero is itself a character, so unused entries need -1 to tell them apart from it.
  for (auto& c : inverse) c = -1;
  // Codes must stay distinct, or the later character would overwrite the earlier. For example "11"
  // sets entry 3 to 101, 'e'.
  for (std::size_t c = 0; c < kCodes.size(); ++c) inverse[ValueOf(kCodes[c])] = static_cast<std::int8_t>(c);
  return inverse;
}

constexpr std::array<std::int8_t, kMaxCode> kInverse = MakeInverse();

}  // namespace

TVaricode VaricodeOf(unsigned char c) {
  if (c >= kCodes.size())
    throw std::invalid_argument("PSK31 sends ASCII characters (0 to 127); got the byte " + std::to_string(c));
  return {static_cast<std::uint16_t>(ValueOf(kCodes[c])), static_cast<int>(kCodes[c].size())};
}

// The bound matters: TVaricodeDecoder can pass an eleven-bit value, 1024 or more, which lies past
// the table.
int CharacterOfVaricode(std::uint32_t bits) noexcept { return bits < kMaxCode ? kInverse[bits] : -1; }

// Adds to what bits already holds. If a byte is refused, the bits of the characters before it
// remain.
void AppendVaricodeBits(std::string_view text, std::vector<std::uint8_t>& bits) {
  for (const char c : text) {
    const TVaricode code = VaricodeOf(static_cast<unsigned char>(c));
    for (int k = code.Length - 1; k >= 0; --k) bits.push_back(static_cast<std::uint8_t>((code.Bits >> k) & 1u));
    // The last character gets its two 0s too, because the decoder gives out a character only once
    // they arrive.
    bits.push_back(0);
    bits.push_back(0);
  }
}

}  // namespace frames
