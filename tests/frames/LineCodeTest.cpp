// Symbols to bits and the line codes: each against a hand-made vector,
// and blocks of every length against one pass (the sending side's round trip
// is in FrameDecoderTest).

#include <gtest/gtest.h>

#include <random>

#include "BitText.h"
#include "frames/LineCode.h"
#include "frames/SymbolBits.h"
#include "frames/TLineDecoder.h"

using namespace frames;

TEST(SymbolBits, MappingPerPhaseCount) {
  struct Row {
    int Phases;
    TBitMapping Mapping;
    std::vector<unsigned> Bits;  // of digits 0..M-1
  };
  const Row rows[] = {
      {2, TBitMapping::Gray, {0, 1}},
      {2, TBitMapping::Natural, {0, 1}},
      {4, TBitMapping::Gray, {0b00, 0b01, 0b11, 0b10}},
      {4, TBitMapping::Natural, {0b00, 0b01, 0b10, 0b11}},
      {8, TBitMapping::Gray, {0b000, 0b001, 0b011, 0b010, 0b110, 0b111, 0b101, 0b100}},
      {8, TBitMapping::Natural, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Phases);
    for (int d = 0; d < row.Phases; ++d) {
      EXPECT_EQ(SymbolBitsOf(d, row.Phases, row.Mapping), row.Bits[static_cast<std::size_t>(d)]);
      EXPECT_EQ(DigitOfBits(row.Bits[static_cast<std::size_t>(d)], row.Phases, row.Mapping), d);
    }
  }
  EXPECT_THROW(BitsPerSymbol(3), std::invalid_argument);
}

TEST(LineCodes, ParseNamesAndRefusals) {
  EXPECT_EQ(ParseLineCodes("g3ruh,nrzi"), (std::vector<TLineCode>{TLineCode::G3ruh, TLineCode::Nrzi}));
  EXPECT_TRUE(ParseLineCodes("none").empty());
  EXPECT_EQ(LineCodesText(ParseLineCodes("diff,ccsds")), "diff,ccsds");
  EXPECT_EQ(LineCodesText({}), "none");
  for (const char* bad : {"", "nrzi,", "NRZI", "g3ruh nrzi", "scrambler"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseLineCodes(bad), std::invalid_argument);
  }
}

TEST(LineDecoder, HandMadeVectors) {
  struct Row {
    const char* Name;
    TLineCode Code;
    const char* In;
    const char* Out;
  };
  const Row rows[] = {
      // a 0 is a change; the level before the first bit is 0
      {"nrzi", TLineCode::Nrzi, "001101", "110100"},
      {"diff", TLineCode::Diff, "001101", "001011"},
      // the descrambler's impulse response: taps at 0, 12 and 17
      {"g3ruh", TLineCode::G3ruh, "1000000000 0000000000", "1000000000 0010000100"},
      // all zeros show the sequence: FF 48 0E C0 9A 0D, most significant bit first
      {"ccsds", TLineCode::Ccsds, "00000000 00000000 00000000 00000000 00000000 00000000",
       "11111111 01001000 00001110 11000000 10011010 00001101"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TLineDecoder decoder({row.Code});
    const auto in = BitsOf(row.In);
    auto words = Pack(in);
    decoder.Decode(words.data(), in.size());
    EXPECT_EQ(TextOf(Unpack(words, in.size())), TextOf(BitsOf(row.Out)));
  }
}

// Blocks ending inside a word carry every history over exactly: any split
// of the stream gives the bits of one pass.
TEST(LineDecoder, BlocksOfAnyLengthMatchOnePass) {
  std::mt19937 random(5);
  std::vector<std::uint8_t> in(3000);
  for (auto& b : in) b = static_cast<std::uint8_t>(random() & 1);
  const std::vector<TLineCode> chain{TLineCode::Ccsds, TLineCode::G3ruh, TLineCode::Nrzi, TLineCode::Diff};
  TLineDecoder whole(chain);
  auto words = Pack(in);
  whole.Decode(words.data(), in.size());
  const auto expected = Unpack(words, in.size());

  for (const std::size_t block : {1u, 7u, 63u, 64u, 65u, 200u}) {
    SCOPED_TRACE(block);
    TLineDecoder split(chain);
    std::vector<std::uint8_t> out;
    for (std::size_t at = 0; at < in.size(); at += block) {
      const std::vector<std::uint8_t> part(in.begin() + static_cast<std::ptrdiff_t>(at),
                                           in.begin() + static_cast<std::ptrdiff_t>(std::min(in.size(), at + block)));
      auto w = Pack(part);
      split.Decode(w.data(), part.size());
      const auto got = Unpack(w, part.size());
      out.insert(out.end(), got.begin(), got.end());
    }
    EXPECT_EQ(out, expected);
  }
}
