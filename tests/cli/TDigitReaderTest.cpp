// The reference reader: digits 0..M-1 then blanks only, checked byte by byte
// as the pieces come, with what it keeps bounded.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "cli/score/TDigitReader.h"

namespace {

struct TRead {
  std::string Digits;
  std::string Error;  // empty when the text was accepted
  bool WantsMore = true;
};

TRead Read(const std::string& text, int phases, std::size_t maxDigits, std::size_t piece) {
  TDigitReader reader(phases, maxDigits, 4);
  TRead r;
  try {
    for (std::size_t at = 0; at < text.size() && r.WantsMore; at += piece)
      r.WantsMore = reader.Feed(std::string_view(text).substr(at, piece));
  } catch (const std::invalid_argument& e) {
    r.Error = e.what();
  }
  r.Digits = reader.Digits();
  return r;
}

TEST(TDigitReader, KeepsDigitsAndStopsAtTheFirstByteThatBreaksTheRule) {
  struct Case {
    std::string Text;
    int Phases;
    std::size_t MaxDigits;
    std::string Digits, Error;  // Error: the start of the message, empty for none
    bool WantsMore;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"0123\n", 4, 100, "0123", "", true},
      {"01 \t\r\n", 2, 100, "01", "", true},
      {"", 8, 100, "", "", true},
      {"0124", 4, 100, "012", "'4' at offset 3: transmitted digits are 0..3", true},
      {"01\n1", 2, 100, "01", "'1' at offset 3", true},  // digits after the line end
      {"\0\0\0"s, 2, 100, "", "0x00 at offset 0", true},  // /dev/zero
      {"7\xff", 8, 100, "7", "0xff at offset 1", true},
      {"0101010101", 2, 3, "010", "", false},  // an endless source stops at the bound
      {"01\n\n\n\n\n\n\n\nx", 2, 100, "01", "", false},  // and so do endless blanks
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, c.Text.size() + 1}) {
      SCOPED_TRACE(testing::Message() << testing::PrintToString(c.Text) << " in pieces of " << piece);
      const TRead r = Read(c.Text, c.Phases, c.MaxDigits, piece);
      EXPECT_EQ(r.Digits, c.Digits);
      EXPECT_EQ(r.Error.substr(0, c.Error.size()), c.Error) << r.Error;
      if (c.Error.empty()) {
        EXPECT_EQ(r.WantsMore, c.WantsMore);
      }
    }
  }
}

}  // namespace
