// The HDLC deframer: flags, stuffing at the frame's edges, the check,
// aborts, flags back to back or sharing a zero, streams split anywhere.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "BitText.h"
#include "frames/Fcs16.h"
#include "frames/HdlcFramer.h"
#include "frames/THdlcDeframer.h"

using namespace frames;

namespace {

using TBytes = std::vector<std::uint8_t>;

std::vector<std::uint8_t> Stuffed(const TBytes& frame) {
  std::vector<std::uint8_t> bits;
  AppendStuffedFrame(frame.data(), frame.size(), bits);
  return bits;
}

void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bits) {
  to.insert(to.end(), bits.begin(), bits.end());
}

std::vector<std::uint8_t> Flags(std::size_t n) {
  std::vector<std::uint8_t> bits;
  AppendFlags(n, bits);
  return bits;
}

// A frame that begins with 0xFF (a stuffed 0 right after the opening flag)
// and whose check ends in five 1s (a stuffed 0 right before the closing
// flag): the other two bytes are searched for.
TBytes StuffedAtBothEdges() {
  for (unsigned v = 0; v < 256 * 256; ++v) {
    TBytes f{0xFF, static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)};
    const std::string bits = TextOf(Stuffed(f));
    if (bits.substr(bits.size() - 6) == "111110") return f;
  }
  return {};
}

std::vector<TRawFrame> Deframe(const std::vector<std::uint8_t>& bits, THdlcDeframer& deframer) {
  std::vector<TRawFrame> out;
  const auto words = Pack(bits);
  deframer.Push(words.data(), bits.size(), out);
  return out;
}

}  // namespace

TEST(Fcs16, CheckValueAndResidue) {
  const std::string text = "123456789";
  TBytes bytes(text.begin(), text.end());
  EXPECT_EQ(Fcs16(bytes.data(), bytes.size()), 0x906E);  // CRC-16/X.25's published check value
  bytes.push_back(0x6E);
  bytes.push_back(0x90);
  EXPECT_TRUE(FcsHolds(bytes.data(), bytes.size()));
  bytes[3] ^= 0x10;
  EXPECT_FALSE(FcsHolds(bytes.data(), bytes.size()));
}

TEST(HdlcDeframer, Cases) {
  const TBytes a{0x01, 0x02, 0x7E, 0xFF, 0x00};  // a flag's byte and all ones inside: stuffed
  const TBytes b{0xAA, 0x55, 0xC0, 0xDB};
  const TBytes zeros(8, 0x00);
  const TBytes edges = StuffedAtBothEdges();
  ASSERT_FALSE(edges.empty());
  const std::string edgeBits = TextOf(Stuffed(edges));
  ASSERT_EQ(edgeBits.substr(0, 6), "111110");                    // stuffed right after the opening flag
  ASSERT_EQ(edgeBits.substr(edgeBits.size() - 6), "111110");     // and right before the closing one

  struct Row {
    const char* Name;
    std::function<std::vector<std::uint8_t>()> Stream;
    std::vector<TBytes> Frames;
    std::int64_t Failed;
  };
  const std::vector<Row> rows = {
      {"one frame", [&] { auto s = Flags(2); Append(s, Stuffed(a)); Append(s, Flags(1)); return s; }, {a}, 0},
      {"stuffing at both edges", [&] { auto s = Flags(1); Append(s, Stuffed(edges)); Append(s, Flags(1)); return s; },
       {edges}, 0},
      {"back-to-back flags between frames",
       [&] { auto s = Flags(3); Append(s, Stuffed(a)); Append(s, Flags(5)); Append(s, Stuffed(b)); Append(s, Flags(2)); return s; },
       {a, b}, 0},
      {"one flag closes and opens",
       [&] { auto s = Flags(1); Append(s, Stuffed(a)); Append(s, Flags(1)); Append(s, Stuffed(b)); Append(s, Flags(1)); return s; },
       {a, b}, 0},
      {"flags sharing a zero",
       [&] {
         auto s = Flags(1);
         Append(s, Stuffed(a));
         Append(s, BitsOf("0111111 0111111 0"));  // two flags, the middle 0 shared
         Append(s, Stuffed(b));
         Append(s, Flags(1));
         return s;
       },
       {a, b}, 0},
      {"a bad check is counted",
       [&] { auto s = Flags(1); auto f = Stuffed(zeros); f[20] ^= 1; Append(s, f); Append(s, Flags(1)); return s; },
       {}, 1},
      {"an abort drops the frame under way",
       [&] {
         auto s = Flags(1);
         auto f = Stuffed(a);
         f.resize(f.size() / 2);
         Append(s, f);
         Append(s, BitsOf("01111111"));
         Append(s, Flags(1));
         Append(s, Stuffed(b));
         Append(s, Flags(1));
         return s;
       },
       {b}, 0},
      {"no flag before the frame", [&] { auto s = Stuffed(a); Append(s, Flags(1)); return s; }, {}, 0},
      {"not whole octets is no candidate",
       [&] { auto s = Flags(1); Append(s, Stuffed(a)); s.push_back(0); Append(s, Flags(1)); return s; }, {}, 0},
      {"shorter than the shortest candidate",
       [&] { auto s = Flags(1); Append(s, Stuffed({0x42})); Append(s, Flags(1)); return s; }, {}, 0},
      {"longer than the longest kept",
       [&] { auto s = Flags(1); Append(s, Stuffed(TBytes(40, 0x11))); Append(s, Flags(1)); Append(s, Stuffed(b)); Append(s, Flags(1)); return s; },
       {b}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    THdlcDeframer deframer(4, 32);
    const auto frames = Deframe(row.Stream(), deframer);
    ASSERT_EQ(frames.size(), row.Frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].Bytes, row.Frames[i]);
    EXPECT_EQ(deframer.Failed(), row.Failed);
  }
}

TEST(HdlcDeframer, FramePositionsAreTheBitsBetweenTheFlags) {
  auto s = Flags(2);
  const auto body = Stuffed({0x10, 0x20, 0x30});
  Append(s, body);
  Append(s, Flags(1));
  THdlcDeframer deframer(4, 100);
  const auto frames = Deframe(s, deframer);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].FirstBit, 16);
  EXPECT_EQ(frames[0].LastBit, static_cast<std::int64_t>(16 + body.size() + 8 - 1));
}

// A stream split into pushes of any length gives the frames and counts of
// one push, at the same bit positions: one bit per push goes bit by bit,
// longer pushes a byte at a time. Noise between the frames brings flags,
// aborts and failed candidates of its own.
TEST(HdlcDeframer, SplitPushesGiveTheSameFrames) {
  std::mt19937 random(3);
  std::vector<std::uint8_t> stream;
  for (int n = 0; n < 40; ++n) {
    for (int k = random() % 2000; k > 0; --k) stream.push_back(static_cast<std::uint8_t>(random() & 1));
    Append(stream, Flags(1 + random() % 3));
    TBytes f(4 + random() % 60);
    for (auto& byte : f) byte = static_cast<std::uint8_t>(random() % 4 == 0 ? 0xFF : random());
    Append(stream, Stuffed(f));
    Append(stream, Flags(1));
  }
  THdlcDeframer whole(4, 100);
  const auto expected = Deframe(stream, whole);
  ASSERT_GE(expected.size(), 40u);
  ASSERT_GT(whole.Failed(), 0);
  for (const std::size_t block : {1u, 5u, 64u, 100u}) {
    SCOPED_TRACE(block);
    THdlcDeframer split(4, 100);
    std::vector<TRawFrame> got;
    for (std::size_t at = 0; at < stream.size(); at += block) {
      const std::vector<std::uint8_t> part(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                           stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + block)));
      const auto words = Pack(part);
      split.Push(words.data(), part.size(), got);
    }
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Bytes, expected[i].Bytes);
      EXPECT_EQ(got[i].FirstBit, expected[i].FirstBit);
      EXPECT_EQ(got[i].LastBit, expected[i].LastBit);
    }
    EXPECT_EQ(split.Failed(), whole.Failed());
  }
}
