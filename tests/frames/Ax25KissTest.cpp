// AX.25 addresses (SSIDs, digipeaters, the repeated mark), frames that are
// no AX.25, and KISS escaping.

#include <gtest/gtest.h>

#include "frames/Ax25Frame.h"
#include "frames/Kiss.h"

using namespace frames;

namespace {

// Flag depends on the position: the C bit in Destination and Source, the repeated mark in a
// digipeater, so only WIDE1 prints with a star.
TAx25Frame Sample() {
  TAx25Frame f;
  f.Destination = {"CQ", 0, true};
  f.Source = {"N0CALL", 7, false};
  f.Digipeaters = {{"WIDE1", 1, true}, {"WIDE2", 2, false}};
  f.Control = 0x03;
  f.Pid = 0xF0;
  const std::string info = "Hello\r";
  f.Info.assign(info.begin(), info.end());
  return f;
}

}  // namespace

TEST(Ax25, AddressBytes) {
  TAx25Frame f;
  f.Destination = {"CQ", 0, true};
  f.Source = {"AB1C", 15, false};
  f.Pid = 0xF0;
  // Characters go out shifted left by one ('C' 0x43 becomes 0x86), padded with spaces to six. The
  // seventh byte for SSID 15 is 0x60 + (15 << 1) + 1 = 0x7F, where the 1 ends the addresses.
  const std::vector<std::uint8_t> expected{
      0x86, 0xA2, 0x40, 0x40, 0x40, 0x40, 0xE0,  // "CQ    ", C bit, SSID 0
      0x82, 0x84, 0x62, 0x86, 0x40, 0x40, 0x7F,  // "AB1C  ", SSID 15, last address
      0x03, 0xF0};
  EXPECT_EQ(Ax25Bytes(f), expected);
}

TEST(Ax25, RoundTripWithDigipeatersAndText) {
  const auto bytes = Ax25Bytes(Sample());
  const auto f = ParseAx25(bytes.data(), bytes.size());
  ASSERT_TRUE(f);
  EXPECT_EQ(Ax25HeaderText(*f), "N0CALL-7>CQ,WIDE1-1*,WIDE2-2");
  ASSERT_EQ(f->Digipeaters.size(), 2u);
  EXPECT_TRUE(f->Destination.Flag);
  EXPECT_EQ(f->Source.Ssid, 7);
  EXPECT_EQ(f->Pid, std::optional<std::uint8_t>(0xF0));
  EXPECT_EQ(PrintableText(f->Info.data(), f->Info.size()), "Hello<0x0d>");
}

TEST(Ax25, NotAnAx25Frame) {
  const auto good = Ax25Bytes(Sample());
  struct Row {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
  };
  auto oddCharacter = good;
  // Bit 0 may be set only in the seventh byte of the last address, so a padding space turned from
  // 0x40 to 0x41 must be refused.
  oddCharacter[2] |= 1;
  auto noEnd = good;
  noEnd[2 * 7 + 2 * 7 - 1] &= 0xFE;  // the last digipeater no longer ends the addresses
  std::vector<std::uint8_t> elevenAddresses;
  for (int n = 0; n < 11; ++n) elevenAddresses.insert(elevenAddresses.end(), good.begin(), good.begin() + 7);
  elevenAddresses.back() |= 1;
  elevenAddresses.push_back(0x03);
  const Row rows[] = {
      {"too short", {good.begin(), good.begin() + 14}},
      {"a UI frame without its PID", {good.begin(), good.begin() + 4 * 7 + 1}},
      {"a character byte with bit 0 set", oddCharacter},
      {"the addresses never end", {noEnd.begin(), noEnd.begin() + 4 * 7 + 2}},
      {"more than ten addresses", elevenAddresses},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_FALSE(ParseAx25(row.Bytes.data(), row.Bytes.size()));
  }
  // An S frame carries no PID.
  std::vector<std::uint8_t> supervisory(good.begin(), good.begin() + 4 * 7);
  // Low bits 01 make this an S frame, so 29 bytes ending at the control byte parse; the same
  // length ending in 0x03 is refused above.
  supervisory.push_back(0x01);
  const auto s = ParseAx25(supervisory.data(), supervisory.size());
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->Pid);
}

TEST(Ax25, RefusesWhatCannotBeSent) {
  TAx25Frame f = Sample();
  f.Source.Call = "TOOLONG";
  EXPECT_THROW(Ax25Bytes(f), std::invalid_argument);
  // Started afresh so that the seven-character call, one over the limit, can't cause the second
  // throw; 16 no longer fits the four SSID bits.
  f = Sample();
  f.Destination.Ssid = 16;
  EXPECT_THROW(Ax25Bytes(f), std::invalid_argument);
}

TEST(Kiss, EscapesFendAndFesc) {
  // The kTfend at the end must pass unchanged, as it has a special meaning only after kFesc.
  const std::vector<std::uint8_t> frame{0x01, kFend, kFesc, 0x02, kTfend};
  std::vector<std::uint8_t> out;
  AppendKissFrame(frame.data(), frame.size(), out);
  // Appends to the same buffer, which must keep the first frame; port 1 goes in the high half of
  // the type byte, giving 0x10.
  AppendKissFrame(frame.data(), 1, out, 1);
  const std::vector<std::uint8_t> expected{kFend, 0x00, 0x01, kFesc, kTfend, kFesc, kTfesc, 0x02, kTfend, kFend,
                                           kFend, 0x10, 0x01, kFend};
  EXPECT_EQ(out, expected);
}
