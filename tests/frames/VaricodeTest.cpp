// PSK31's varicode: every character there and back, the code's own rules,
// idle and garbage between characters.

#include <gtest/gtest.h>

#include <set>

#include "BitText.h"
#include "frames/TVaricodeDecoder.h"
#include "frames/Varicode.h"

using namespace frames;

namespace {

std::string Decode(const std::vector<std::uint8_t>& bits, std::size_t block = 1000) {
  TVaricodeDecoder decoder;
  std::string text;
  for (std::size_t at = 0; at < bits.size(); at += block) {
    const std::vector<std::uint8_t> part(bits.begin() + static_cast<std::ptrdiff_t>(at),
                                         bits.begin() + static_cast<std::ptrdiff_t>(std::min(bits.size(), at + block)));
    const auto words = Pack(part);
    decoder.Push(words.data(), part.size(), false, text);
  }
  return text;
}

}  // namespace

TEST(Varicode, EveryCharacterRoundTrips) {
  std::string all;
  std::set<std::uint16_t> codes;
  for (int c = 0; c < 128; ++c) {
    all += static_cast<char>(c);
    const TVaricode v = VaricodeOf(static_cast<unsigned char>(c));
    SCOPED_TRACE(c);
    // starts and ends with 1, never "00", at most 10 bits, each once
    EXPECT_TRUE(v.Length >= 1 && v.Length <= 10);
    EXPECT_EQ((v.Bits >> (v.Length - 1)) & 1, 1);
    EXPECT_EQ(v.Bits & 1, 1);
    for (int k = 0; k + 1 < v.Length; ++k) EXPECT_NE((v.Bits >> k) & 3, 0);
    EXPECT_TRUE(codes.insert(v.Bits).second);
    EXPECT_EQ(CharacterOfVaricode(v.Bits), c);
  }
  EXPECT_EQ(VaricodeOf(' ').Bits, 0b1);
  EXPECT_EQ(VaricodeOf('e').Bits, 0b11);
  EXPECT_EQ(VaricodeOf('a').Bits, 0b1011);
  std::vector<std::uint8_t> bits(40, 0);  // idle before
  AppendVaricodeBits(all, bits);
  for (const std::size_t block : {1u, 63u, 1000u}) EXPECT_EQ(Decode(bits, block), all);
  EXPECT_THROW(VaricodeOf(200), std::invalid_argument);
}

TEST(Varicode, GarbageBetweenCharactersIsDropped) {
  // "a" before the first "00" (the stream may have begun inside a
  // character), "e", 12 ones (longer than any code), ten ones (a code no
  // ASCII character has), "t".
  const auto bits = BitsOf("1011 00 11 00 111111111111 00 1111111111 00 101 00");
  TVaricodeDecoder decoder;
  std::string text;
  const auto words = Pack(bits);
  decoder.Push(words.data(), bits.size(), false, text);
  EXPECT_EQ(text, "et");
  EXPECT_EQ(decoder.Dropped(), 3);
}
