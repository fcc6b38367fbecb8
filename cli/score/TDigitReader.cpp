/*
 * Collects digits over successive Feed calls; the digits, blank count and offset carry over, so
 * the input may be cut into pieces anywhere.
 */
#include "TDigitReader.h"

#include <cstdio>
#include <stdexcept>

namespace {

bool Blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A byte as a person can read it: 'x' when printable ASCII, else its hex code.
std::string Shown(char c) {
  const auto u = static_cast<unsigned char>(c);
  char text[16];
  if (u >= 0x20 && u < 0x7f)
    std::snprintf(text, sizeof text, "'%c'", c);
  else
    std::snprintf(text, sizeof text, "0x%02x", u);
  return text;
}

}  // namespace

TDigitReader::TDigitReader(int phases, std::size_t maxDigits, std::size_t maxTrailing)
    : MaxDigit_(static_cast<char>('0' + phases - 1)), MaxDigits_(maxDigits), MaxTrailing_(maxTrailing) {
  // Ten is the limit because each digit is one character, '0' to '9'.
  if (phases < 2 || phases > 10) throw std::invalid_argument("phases must be 2..10");
}

bool TDigitReader::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    // The first blank ends the digits for good: in "01 1" the last 1 falls through to the throw,
    // at offset 3.
    if (Trailing_ == 0 && c >= '0' && c <= MaxDigit_) {
      if (Digits_.size() >= MaxDigits_) return false;
      Digits_ += c;
    } else if (Blank(c)) {
      if (++Trailing_ > MaxTrailing_) return false;
    } else {
      throw std::invalid_argument(Shown(c) + " at offset " + std::to_string(Offset_) +
                                  ": transmitted digits are 0.." + MaxDigit_ +
                                  ", then only blanks and line ends");
    }
    ++Offset_;
  }
  // Reaching the limit exactly also ends reading, without waiting for one digit too many.
  return Digits_.size() < MaxDigits_;
}
