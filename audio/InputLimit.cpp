/*
 * Works out a byte limit and words it for messages. InputLimit prefers the environment variable,
 * read through ParseByteSize, and turns to MachineLimit only when it is unset: a value that does
 * not parse throws rather than being ignored.
 */
#include "InputLimit.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
constexpr std::int64_t kMinMargin = 512 * kMiB;  // left to the program and the system
constexpr std::int64_t kFallback = std::int64_t{4} << 30;  // where the system does not say its memory
constexpr const char* kVariable = "KORVANE_INPUT_LIMIT";

std::int64_t MachineLimit() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return kFallback;
  const std::int64_t memory = static_cast<std::int64_t>(pages) * page;
  // With 16 GiB the margin is 2 GiB and the limit 14 GiB; with 2 GiB the margin is 512 MiB,
  // leaving 1.5 GiB. The outer max keeps 64 MiB where the margin would take nearly all the memory
  // or more.
  return std::max(memory - std::max(kMinMargin, memory / 8), 64 * kMiB);
}

}  // namespace

std::optional<std::int64_t> ParseByteSize(const std::string& text) {
  std::size_t i = 0;
  std::int64_t value = 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // Tested before multiplying, since signed overflow is undefined.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (i == 0 || value == 0) return std::nullopt;
  if (i == text.size()) return value;
  if (i + 1 != text.size()) return std::nullopt;
  int shift = 0;
  switch (text[i]) {
    case 'K': case 'k': shift = 10; break;
    case 'M': case 'm': shift = 20; break;
    case 'G': case 'g': shift = 30; break;
    case 'T': case 't': shift = 40; break;
    default: return std::nullopt;
  }
  // The same test for the shift: kMax >> 40 is 8388607, so "8388607T" passes and "8388608T", which
  // would be 2^63, does not.
  if (value > (kMax >> shift)) return std::nullopt;
  return value << shift;
}

std::int64_t InputLimit() {
  const char* set = std::getenv(kVariable);
  if (!set) return MachineLimit();
  const auto bytes = ParseByteSize(set);
  if (!bytes)
    throw std::invalid_argument(std::string(kVariable) +
                                " takes a positive number of bytes, or of K, M, G or T (2^10, 2^20, 2^30, 2^40 bytes): \"" +
                                set + "\"");
  return *bytes;
}

std::string ByteSizeText(std::int64_t bytes) {
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  double value = static_cast<double>(bytes);
  int unit = -1;
  // The value is at least 1024 here, so the loop runs at least once and unit ends between 0 and 3;
  // 1536 prints as "1.5 KiB".
  while (value >= 1024.0 && unit < 3) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, value < 10.0 ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
  return text;
}

std::string BeyondLimitText(std::int64_t limit) {
  return "longer than the input limit of " + ByteSizeText(limit) + " (" + kVariable + " sets it)";
}
