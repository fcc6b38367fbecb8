#include "FloatText.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

[[noreturn]] void Refuse(std::string_view text) {
  throw EConvertError(text);
}

// True when a number that passed the grammar check (no sign) is at least 1
// in magnitude, judged from its digits and exponent alone: the power of ten
// of its first non-zero digit is 0 or more. Only used to tell overflow from
// underflow, so the exponent saturates instead of overflowing.
bool AtLeastOne(std::string_view number) noexcept {
  long long power = 0;  // power of ten of the first non-zero digit, before the exponent
  bool found = false;
  long long intDigitsAfterFirst = 0;
  long long fractionPlace = 0;
  bool inFraction = false;
  std::size_t i = 0;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    const char c = number[i];
    if (c == '.') {
      inFraction = true;
      continue;
    }
    if (inFraction) --fractionPlace;
    if (!found && c != '0') {
      found = true;
      if (inFraction) power = fractionPlace;
    }
    if (found && !inFraction) ++intDigitsAfterFirst;
  }
  if (!found) return false;
  if (intDigitsAfterFirst > 0) power = intDigitsAfterFirst - 1;

  long long exponent = 0;
  bool negativeExponent = false;
  if (i < number.size()) {
    ++i;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negativeExponent = number[i++] == '-';
    constexpr long long kSaturation = 1'000'000'000'000LL;  // far beyond any double's exponent
    for (; i < number.size(); ++i) {
      exponent = exponent * 10 + (number[i] - '0');
      if (exponent > kSaturation) exponent = kSaturation;
    }
  }
  return power + (negativeExponent ? -exponent : exponent) >= 0;
}

}  // namespace

double StrToFloat(std::string_view text) {
  // The grammar is checked here by hand and only the unsigned number goes to
  // from_chars: from_chars alone would also take "inf", "nan" and a trailing
  // bare "e", and it never takes a leading '+'.
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;

  std::size_t pos = begin;
  bool negative = false;
  if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::size_t numberStart = pos;
  std::size_t digits = 0;
  while (pos < end && IsDigit(text[pos])) ++pos, ++digits;
  if (pos < end && text[pos] == '.') {
    ++pos;
    while (pos < end && IsDigit(text[pos])) ++pos, ++digits;
  }
  if (digits == 0) Refuse(text);
  if (pos < end && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) ++pos;
    std::size_t exponentDigits = 0;
    while (pos < end && IsDigit(text[pos])) ++pos, ++exponentDigits;
    if (exponentDigits == 0) Refuse(text);
  }
  if (pos != end) Refuse(text);

  const std::string_view number = text.substr(numberStart, end - numberStart);
  double value = 0.0;
  const auto [ptr, ec] =
      std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // from_chars says the same for a value too large and one too small for a
    // double. Too small is no error (a tiny quantity underflows to zero
    // silently, as everywhere else); too large is not a number.
    if (AtLeastOne(number)) Refuse(text);
    return negative ? -0.0 : 0.0;
  }
  if (ec != std::errc() || ptr != number.data() + number.size() || !std::isfinite(value)) Refuse(text);
  return negative ? -value : value;
}
