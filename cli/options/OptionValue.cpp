/*
 * Turns option texts into checked numbers or word indexes, and builds the messages for refused
 * ones. A reader that finds its text unacceptable ends in RefuseOptionValue, which throws, so a
 * reader that returns has met its rules. The functions share no state. The caller passes the
 * wording of what is allowed, and nothing compares it with min and max, so the two must be changed
 * together.
 */
#include "OptionValue.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "app/FloatText.h"
#include "cli/options/ShownText.h"

void RefuseOptionValue(std::string_view option, std::string_view text, std::string_view allowed) {
  std::string message(option);
  message += ' ';
  message += ShownValue(text);
  message += ": not allowed; give ";
  message += allowed;
  throw std::invalid_argument(message);
}

double ParseRealOption(std::string_view option, std::string_view text, double min, double max, std::string_view allowed) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  // from_chars reads neither a leading '+' nor spaces, nor (in the general
  // format) hexadecimal; it does read "inf" and "nan", refused below.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // ptr != end refuses a number with something after it: "12x" stops at the x. NaN needs the
  // finite test, since it compares false with both min and max and would pass the range.
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value < min || value > max)
    RefuseOptionValue(option, text, allowed);
  return value;
}

double ParseRealAboveOption(std::string_view option, std::string_view text, double min, double max,
                            std::string_view allowed) {
  const double value = ParseRealOption(option, text, min, max, allowed);
  // ParseRealOption lets min itself through, so only equality is left to refuse: with min 0, both
  // "0" and "-0" compare equal and end here.
  if (value == min) RefuseOptionValue(option, text, allowed);
  return value;
}

std::int64_t ParseWholeOption(std::string_view option, std::string_view text, std::int64_t min, std::int64_t max,
                              std::string_view allowed) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
  // "-0" reads as 0: a sign is refused outright where no value below 0 is allowed.
  const bool signRefused = min >= 0 && !text.empty() && text.front() == '-';
  // A number too large for 64 bits is reported only in ec and leaves value at 0, which may well
  // lie in the range.
  if (text.empty() || signRefused || ec != std::errc() || ptr != end || value < min || value > max)
    RefuseOptionValue(option, text, allowed);
  return value;
}

std::uint64_t ParseUnsignedOption(std::string_view option, std::string_view text, std::string_view allowed) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  // For an unsigned type from_chars takes no minus sign, so "-1" fails instead of wrapping to a
  // huge number.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
  if (text.empty() || ec != std::errc() || ptr != end) RefuseOptionValue(option, text, allowed);
  return value;
}

std::size_t ParseWordOption(std::string_view option, std::string_view text, std::initializer_list<std::string_view> words,
                            std::string_view allowed) {
  std::size_t index = 0;
  for (std::string_view w : words) {
    if (w == text) return index;
    ++index;
  }
  RefuseOptionValue(option, text, allowed);
}

double ParseFieldOption(std::string_view option, std::string_view text, std::string_view allowed) {
  try {
    return StrToFloat(text);  // throws for non-finite values as for any other text that is no number
  } catch (const EConvertError&) {
    RefuseOptionValue(option, text, allowed);
  }
}

void CheckFileNameOption(std::string_view option, std::string_view text, std::string_view allowed) {
  if (text.empty()) RefuseOptionValue(option, text, allowed);
}

std::string UsageErrorText(std::string_view program, std::string_view message) {
  std::string text(program);
  text += ": ";
  text += message;
  text += "\nRun '";
  text += program;
  text += " --help' to see what each option takes.\n";
  return text;
}
