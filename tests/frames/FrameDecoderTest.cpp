// Digits to frames: the rotations tried, frames sent through every line
// code and mapping coming back at every rotation the code allows, PSK31
// text, and digits that are none.

#include <gtest/gtest.h>

#include <random>

#include "frames/Ax25Frame.h"
#include "frames/DigitEncoder.h"
#include "frames/HdlcFramer.h"
#include "frames/TFrameDecoder.h"

using namespace frames;

namespace {

TFrameSettings Settings(int phases, TBitMapping mapping, const char* line, TFraming framing = TFraming::Ax25) {
  return {phases, mapping, ParseLineCodes(line), framing};
}

// (d + rotation) mod M for every digit: what a receiver that took the
// carrier phase that far off would decide.
std::string Rotated(std::string digits, int rotation, int phases) {
  for (char& c : digits) c = static_cast<char>('0' + (c - '0' + rotation) % phases);
  return digits;
}

struct TSent {
  std::vector<std::vector<std::uint8_t>> Frames;
  std::vector<std::int64_t> FirstBits;  // bit index of each frame's first bit
  std::vector<std::uint8_t> Bits;
};

// AX.25 UI frames with random information, 16 flags ahead of each.
TSent AxFrames(int count, std::uint32_t seed) {
  std::mt19937 random(seed);
  TSent sent;
  for (int n = 0; n < count; ++n) {
    TAx25Frame f;
    f.Destination = {"CQ", 0, true};
    f.Source = {"N0CALL", n % 16, false};
    if (n % 2) f.Digipeaters = {{"RELAY", 1, true}};
    f.Pid = 0xF0;
    f.Info.resize(1 + random() % 80);
    for (auto& b : f.Info) b = static_cast<std::uint8_t>(random());
    sent.Frames.push_back(Ax25Bytes(f));
    AppendFlags(16, sent.Bits);
    sent.FirstBits.push_back(static_cast<std::int64_t>(sent.Bits.size()));
    AppendStuffedFrame(sent.Frames.back().data(), sent.Frames.back().size(), sent.Bits);
  }
  AppendFlags(4, sent.Bits);
  return sent;
}

}  // namespace

TEST(FrameDecoder, RotationsTried) {
  struct Row {
    TFrameSettings Settings;
    std::vector<int> Rotations;
  };
  const Row rows[] = {
      {Settings(2, TBitMapping::Gray, "none"), {0, 1}},
      {Settings(2, TBitMapping::Gray, "g3ruh"), {0, 1}},  // a descrambled inverted stream stays inverted
      {Settings(2, TBitMapping::Gray, "ccsds"), {0, 1}},
      {Settings(2, TBitMapping::Gray, "nrzi"), {0}},
      {Settings(2, TBitMapping::Gray, "g3ruh,nrzi"), {0}},
      {Settings(4, TBitMapping::Gray, "nrzi"), {0, 1}},  // a half turn inverts both Gray bits
      {Settings(4, TBitMapping::Natural, "nrzi"), {0, 1, 2, 3}},
      {Settings(4, TBitMapping::Gray, "none"), {0, 1, 2, 3}},
      {Settings(8, TBitMapping::Gray, "g3ruh,nrzi"), {0, 1, 2, 3, 4, 5, 6, 7}},
      {Settings(8, TBitMapping::Gray, "diff,nrzi"), {0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.Settings.Phases) + " " + LineCodesText(row.Settings.Line));
    EXPECT_EQ(RotationsToTry(row.Settings), row.Rotations);
  }
}

// Every frame sent comes back byte for byte at the right symbol, whatever
// the rotation, through each line code and mapping.
TEST(FrameDecoder, FramesComeBackAtEveryRotation) {
  struct Row {
    int Phases;
    TBitMapping Mapping;
    const char* Line;
  };
  const Row rows[] = {
      {2, TBitMapping::Gray, "none"},      {2, TBitMapping::Gray, "nrzi"},       {2, TBitMapping::Gray, "g3ruh,nrzi"},
      {2, TBitMapping::Gray, "ccsds"},     {2, TBitMapping::Gray, "diff"},       {4, TBitMapping::Gray, "g3ruh,nrzi"},
      {4, TBitMapping::Natural, "nrzi"},   {4, TBitMapping::Gray, "diff,g3ruh"}, {8, TBitMapping::Gray, "none"},
      {8, TBitMapping::Natural, "g3ruh"},
  };
  const TSent sent = AxFrames(12, 17);
  for (const Row& row : rows) {
    const TFrameSettings settings = Settings(row.Phases, row.Mapping, row.Line);
    const std::string digits = EncodeDigits(sent.Bits, row.Phases, row.Mapping, settings.Line);
    for (int rotation = 0; rotation < row.Phases; ++rotation) {
      SCOPED_TRACE(std::to_string(row.Phases) + " phases, " + row.Line + ", rotation " + std::to_string(rotation));
      TFrameDecoder decoder(settings);
      const std::string rotated = Rotated(digits, rotation, row.Phases);
      decoder.Push(std::string_view(rotated).substr(0, 1000));  // in two pushes, one ending inside a frame
      decoder.Push(std::string_view(rotated).substr(1000));
      const auto frames = decoder.Frames();
      ASSERT_EQ(frames.size(), sent.Frames.size());
      const int k = row.Phases == 2 ? 1 : row.Phases == 4 ? 2 : 3;
      for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].Bytes, sent.Frames[i]);
        EXPECT_EQ(frames[i].FirstSymbol, sent.FirstBits[i] / k);
        ASSERT_TRUE(frames[i].Ax25);
        EXPECT_EQ(frames[i].Ax25->Source.Ssid, static_cast<int>(i % 16));
      }
      EXPECT_EQ(decoder.Failed(), 0);
    }
  }
}

TEST(FrameDecoder, FailedChecksAreCounted) {
  TSent sent = AxFrames(3, 4);
  sent.Bits[static_cast<std::size_t>(sent.FirstBits[1]) + 40] ^= 1;  // inside the second frame's addresses
  TFrameDecoder decoder(Settings(2, TBitMapping::Gray, "nrzi"));
  decoder.Push(EncodeDigits(sent.Bits, 2, TBitMapping::Gray, ParseLineCodes("nrzi")));
  ASSERT_EQ(decoder.Frames().size(), 2u);
  EXPECT_EQ(decoder.Frames()[1].Bytes, sent.Frames[2]);
  EXPECT_EQ(decoder.Failed(), 1);
}

TEST(FrameDecoder, Psk31Text) {
  std::string all;
  for (int c = 1; c < 128; ++c) all += static_cast<char>(c);
  const std::string digits = Psk31Digits(all, 64, 32);
  for (const int rotation : {0, 1}) {
    TFrameDecoder decoder(Settings(2, TBitMapping::Gray, "diff", TFraming::Psk31));
    decoder.Push(Rotated(digits, rotation, 2));
    EXPECT_EQ(decoder.Text(), all);
  }
  EXPECT_THROW(TFrameDecoder(Settings(4, TBitMapping::Gray, "diff", TFraming::Psk31)), std::invalid_argument);
}

TEST(FrameDecoder, RefusesWhatIsNoDigit) {
  TFrameDecoder decoder(Settings(4, TBitMapping::Gray, "none"));
  EXPECT_NO_THROW(decoder.Push("0123"));
  EXPECT_THROW(decoder.Push("0124"), std::invalid_argument);
  EXPECT_THROW(decoder.Push("01\n2"), std::invalid_argument);
  EXPECT_THROW(decoder.Push("01-2"), std::invalid_argument);
}

// A blank ends a transmission: the frame cut by it is dropped, not joined
// to what follows, every state starts again, and blanks are no symbols.
TEST(FrameDecoder, BlanksSeparateTransmissions) {
  const TSent first = AxFrames(2, 21), second = AxFrames(2, 22);
  const auto codes = ParseLineCodes("g3ruh,nrzi");
  const std::string a = EncodeDigits(first.Bits, 2, TBitMapping::Gray, codes);
  const std::string b = EncodeDigits(second.Bits, 2, TBitMapping::Gray, codes);
  const std::size_t cut = static_cast<std::size_t>(first.FirstBits[1]) + 50;  // inside the first's second frame
  const std::string head = a.substr(0, cut), tail = a.substr(cut);
  TFrameDecoder decoder(Settings(2, TBitMapping::Gray, "g3ruh,nrzi"));
  decoder.Push(head + " " + Rotated(b, 1, 2) + " " + tail);
  const auto frames = decoder.Frames();
  ASSERT_EQ(frames.size(), 3u);  // the first's first frame and both of the second's
  EXPECT_EQ(frames[0].Bytes, first.Frames[0]);
  EXPECT_EQ(frames[1].Bytes, second.Frames[0]);
  EXPECT_EQ(frames[1].FirstSymbol, static_cast<std::int64_t>(cut) + second.FirstBits[0]);
  EXPECT_EQ(frames[2].Bytes, second.Frames[1]);
}
