#pragma once
// Reads a file of transmitted digits piece by piece, checking every byte as
// it comes: the digits 0..M-1, then nothing but blanks and line ends. It
// stops at the first byte that breaks that rule, and it keeps at most
// MaxDigits digits, so memory stays bounded whatever the source (/dev/zero,
// an endless pipe).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TDigitReader {
 public:
  // phases: M, 2..10; maxDigits: digits kept (more are not read);
  // maxTrailing: blanks after the digits read before reading stops.
  TDigitReader(int phases, std::size_t maxDigits, std::size_t maxTrailing = 65536);

  // Takes the next bytes; false when no more are wanted (MaxDigits digits
  // held, or the trailing blanks are long enough). Throws
  // std::invalid_argument naming the first byte that is neither a digit
  // 0..M-1 nor a trailing blank, and its position.
  bool Feed(std::string_view bytes);

  // The digits read so far.
  const std::string& Digits() const noexcept { return Digits_; }

 private:
  char MaxDigit_;            // '0' + M - 1
  std::size_t MaxDigits_;    // digits kept at most
  std::size_t MaxTrailing_;  // trailing blanks looked at, at most
  std::size_t Trailing_ = 0; // blanks after the digits so far
  std::uint64_t Offset_ = 0; // bytes taken so far
  std::string Digits_;       // what was read
};
