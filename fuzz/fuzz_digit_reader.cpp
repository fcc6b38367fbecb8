// The reference reader over any bytes in any pieces: it must never crash,
// keep more digits than allowed or anything but digits 0..M-1, and refuse
// only with std::invalid_argument.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "cli/score/TDigitReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int phases = 2 << (data[0] % 3);
  const std::size_t maxDigits = data[1];
  const std::size_t piece = data[2] % 16 + 1;  // the sizes reads come in
  const std::string_view text(reinterpret_cast<const char*>(data) + 3, size - 3);
  TDigitReader reader(phases, maxDigits, 32);
  try {
    for (std::size_t at = 0; at < text.size(); at += piece)
      if (!reader.Feed(text.substr(at, piece))) break;
  } catch (const std::invalid_argument&) {
  }
  if (reader.Digits().size() > maxDigits) __builtin_trap();
  for (const char c : reader.Digits())
    if (c < '0' || c >= '0' + phases) __builtin_trap();
  return 0;
}
