/*
 * Decides whether a text can be printed unchanged and otherwise builds its quoted, escaped form.
 */
#include "ShownText.h"

#include <algorithm>

namespace {

// The parameter is unsigned because, where char is signed, UTF-8 bytes would be negative and pass
// as below 0x20.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

std::string Quoted(std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (IsControl(c)) {
          out += "\\x";
          // High half first, always two digits: byte 0x1b becomes \x1b.
          out += Hex[c >> 4];
          out += Hex[c & 0xf];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); });
}

}  // namespace

std::string ShownName(std::string_view name) { return HasControl(name) ? Quoted(name) : std::string(name); }

std::string ShownValue(std::string_view value) {
  // A quote or backslash alone does not force quoting; it is escaped only once something else
  // does.
  const bool plain = !value.empty() && !HasControl(value) && value.find(' ') == std::string_view::npos;
  return plain ? std::string(value) : Quoted(value);
}
