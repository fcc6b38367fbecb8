// The value readers both tools share: what each form accepts, and that a
// refusal shows the value on one line whatever it holds.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "cli/options/OptionValue.h"
#include "cli/options/ShownText.h"

namespace {

// Checks how option values are read and how they are quoted in messages. Refusal runs one reader
// and turns its outcome into text, the exception's message or "accepted", so a table can compare
// both outcomes alike. Only std::invalid_argument counts as a refusal; another exception escapes
// and fails the test.
std::string Refusal(auto read) {
  try {
    read();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "accepted";
}

TEST(OptionValue, NamesAndValuesShowOnOneLine) {
  struct Case {
    std::string Text, Name, Value;
  };
  // Quotes, line breaks and other control characters are escaped in both forms. Blanks and empty
  // text differ: only ShownValue puts quotes around them.
  const Case cases[] = {
      {"take.wav", "take.wav", "take.wav"},
      {"my take.wav", "my take.wav", "\"my take.wav\""},  // a blank only shows where a value ends
      {"", "", "\"\""},
      {"a\nb.wav", "\"a\\nb.wav\"", "\"a\\nb.wav\""},
      {"a\r\t\x1b\x7f\"\\.wav", "\"a\\r\\t\\x1b\\x7f\\\"\\\\.wav\"", "\"a\\r\\t\\x1b\\x7f\\\"\\\\.wav\""},
      {"запись.wav", "запись.wav", "запись.wav"},  // UTF-8 as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ShownName(c.Text), c.Name);
    EXPECT_EQ(ShownValue(c.Text), c.Value);
  }
}

TEST(OptionValue, EachFormTakesItsOwnTexts) {
  struct Case {
    std::string Text;
    bool Strict, Whole, Field;  // accepted by ParseRealOption, ParseWholeOption (0..10), ParseFieldOption
  };
  // The forms differ on signs, blanks and range: "+5" and " 5" pass only as a field, and so does
  // 11, since that reader is given no limits. "1e999" is too large for a double and fails in all
  // three.
  const Case cases[] = {
      {"5", true, true, true},        {"05", true, true, true},       {"-0", true, false, true},
      {"+5", false, false, true},     {" 5", false, false, true},     {"5.5", true, false, true},
      {"5e-1", true, false, true},    {"0x5", false, false, false},   {"inf", false, false, false},
      {"nan", false, false, false},   {"1e999", false, false, false}, {"", false, false, false},
      {"5,5", false, false, false},   {"11", false, false, true},     {"5\n", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ShownValue(c.Text));
    const std::string refused = "--x " + ShownValue(c.Text) + ": not allowed; give N";
    EXPECT_EQ(Refusal([&] { ParseRealOption("--x", c.Text, -10, 10, "N"); }), c.Strict ? "accepted" : refused);
    EXPECT_EQ(Refusal([&] { ParseWholeOption("--x", c.Text, 0, 10, "N"); }), c.Whole ? "accepted" : refused);
    EXPECT_EQ(Refusal([&] { ParseFieldOption("--x", c.Text, "N"); }), c.Field ? "accepted" : refused);
  }
  // The lower bound itself is excluded here, whereas ParseWholeOption and ParseRealOption are
  // given ranges that include their ends.
  EXPECT_EQ(Refusal([] { ParseRealAboveOption("--x", "0", 0, 1, "N"); }), "--x 0: not allowed; give N");
  EXPECT_EQ(UsageErrorText("tool", "--x 0: not allowed; give N"),
            "tool: --x 0: not allowed; give N\nRun 'tool --help' to see what each option takes.\n");
}

}  // namespace
