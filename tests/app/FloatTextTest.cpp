/*
 * Pins down which texts StrToFloat reads as numbers, which it refuses with EConvertError, and that
 * the process locale has no say in either. The first two tests run tables of texts; the last
 * switches the global locale and puts it back.
 */
#include "app/FloatText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

struct TNumberCase {
  const char* Text;
  double Value;
};

TEST(StrToFloat, ReadsNumbersWithAPoint) {
  // Values too small for a double read as 0, as 1e-400 does, while 1e400 is refused in the next
  // test. In the last row the exponent 5 cannot make up for several hundred zeros after the point.
  const TNumberCase cases[] = {
      {"1800", 1800.0},        {"1800.5", 1800.5},  {"  200  ", 200.0},  {"\t400\t", 400.0},
      {"+3", 3.0},             {"-2.5", -2.5},      {".5", 0.5},         {"5.", 5.0},
      {"1e3", 1000.0},         {"1E+3", 1000.0},    {"2.5e-1", 0.25},    {"-0", -0.0},
      {"007", 7.0},            {"1e-400", 0.0},     {"1.7976931348623157e308", 1.7976931348623157e308},
      {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "1e5",
       0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const double value = StrToFloat(c.Text);
    EXPECT_EQ(value, c.Value);
    // 0.0 == -0.0 holds, so only the sign bit shows that "-0" keeps its minus.
    EXPECT_EQ(std::signbit(value), std::signbit(c.Value));
  }
}

TEST(StrToFloat, RefusesAnythingElseWithTheOriginalText) {
  // Hexadecimal, "inf" and "nan" are forms strtod would take, so they must be ruled out
  // separately.
  const char* cases[] = {"",     "   ",   "1800,5", "abc", "12a",  "1.2.3", "+",    "-",     ".",
                         "e5",   "1e",    "1e+",    "--1", "+-1",  "1 2",   "0x10", "inf",   "-inf",
                         "nan",  "1e400", "-1e309", "1d3", "1_000", "٣",    "1e5.", "1.e+5x"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    try {
      StrToFloat(text);
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), "'" + std::string(text) + "' is not a valid floating point value");
    }
  }
}

TEST(StrToFloat, IgnoresTheLocaleDecimalSeparator) {
  // A locale whose separator is a comma must not change what is read; if no
  // such locale is installed, the "C" locale still shows the point works.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned.
  const std::string saved = previous ? previous : "C";
  const bool commaLocale = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "ru_RU.UTF-8");
  EXPECT_EQ(StrToFloat("1800.5"), 1800.5);
  EXPECT_THROW(StrToFloat("1800,5"), EConvertError);
  // The locale belongs to the whole process, so it is restored before GTEST_SKIP returns from the
  // test.
  std::setlocale(LC_ALL, saved.c_str());
  if (!commaLocale) GTEST_SKIP() << "no comma locale installed; checked in the C locale only";
}

}  // namespace
