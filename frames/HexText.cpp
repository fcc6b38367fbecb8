/*
 * Writes each byte as its high nibble, then its low one: 0x0F gives "0f", no bytes an empty
 * string.
 */
#include "HexText.h"

namespace frames {

std::string HexText(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * size);
  for (std::size_t i = 0; i < size; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  return text;
}

}  // namespace frames
