// The framing over any digits, with any line codes, mapping and framing:
// it must never crash, hand out frames in order within the digits, read
// only ASCII text, and find the same whatever pieces the digits come in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frames/TFrameDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  frames::TFrameSettings s;
  s.Phases = 2 << (data[0] % 3);
  s.Mapping = data[0] & 4 ? frames::TBitMapping::Natural : frames::TBitMapping::Gray;
  s.Framing = static_cast<frames::TFraming>((data[0] >> 3) % 3);
  if (s.Framing == frames::TFraming::Psk31) s.Phases = 2;
  for (int k = 0; k < 3; ++k) {
    const int code = (data[1] >> (2 * k)) & 7;
    if (code < 5) s.Line.push_back(static_cast<frames::TLineCode>(code));
  }
  const std::size_t piece = data[2] % 97 + 1;
  // Eight digits a byte for two phases, so that flags and frames can appear; a 0xFF byte is a blank.
  std::string digits;
  for (std::size_t i = 3; i < size; ++i) {
    if (data[i] == 0xFF) {
      digits += ' ';
      continue;
    }
    if (s.Phases == 2)
      for (int b = 0; b < 8; ++b) digits += static_cast<char>('0' + ((data[i] >> b) & 1));
    else
      digits += static_cast<char>('0' + data[i] % s.Phases);
  }
  frames::TFrameDecoder whole(s), split(s);
  whole.Push(digits);
  for (std::size_t at = 0; at < digits.size(); at += piece) split.Push(std::string_view(digits).substr(at, piece));
  const auto a = whole.Frames(), b = split.Frames();
  if (a.size() != b.size() || whole.Failed() != split.Failed() || whole.Text() != split.Text()) __builtin_trap();
  std::int64_t previous = -1;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Bytes != b[i].Bytes || a[i].FirstSymbol != b[i].FirstSymbol) __builtin_trap();
    if (a[i].FirstSymbol < previous || a[i].LastSymbol < a[i].FirstSymbol) __builtin_trap();
    if (a[i].LastSymbol >= static_cast<std::int64_t>(digits.size())) __builtin_trap();
    previous = a[i].FirstSymbol;
  }
  for (const char c : whole.Text())
    if (static_cast<unsigned char>(c) > 127) __builtin_trap();
  return 0;
}
