/*
 * Converts AX.25 frames between raw bytes and TAx25Frame, and renders them as text. Parsing and
 * building follow the same layout: seven-byte addresses up to one whose last byte has its low bit
 * set, then the control byte, a PID where there is one, and the information bytes. Malformed input
 * makes the parser return an empty optional, while fields that cannot be encoded make the builder
 * throw std::invalid_argument.
 */
#include "Ax25Frame.h"

#include <stdexcept>

namespace frames {

namespace {

constexpr std::size_t kAddressBytes = 7;
constexpr std::size_t kMaxAddresses = 10;  // destination, source, 8 digipeaters
constexpr std::size_t kCallChars = 6;

bool Printable(unsigned c) { return c >= 0x20 && c < 0x7F; }

// Reads one address; false when its bytes cannot be one.
bool ReadAddress(const std::uint8_t* a, TAx25Address& out) {
  out.Call.clear();
  for (std::size_t i = 0; i < kCallChars; ++i) {
    // Characters travel shifted left by one, so 'A' (0x41) arrives as 0x82. A set low bit would
    // mark the end of the address list, which only the seventh byte may do.
    if (a[i] & 1) return false;
    const unsigned c = a[i] >> 1;
    if (!Printable(c)) return false;
    out.Call += static_cast<char>(c);
  }
  while (!out.Call.empty() && out.Call.back() == ' ') out.Call.pop_back();
  // For a seventh byte of 0xE3 this gives SSID 1 and Flag true; its low bit, the end mark, is left
  // to ParseAx25.
  out.Ssid = (a[6] >> 1) & 0x0F;
  out.Flag = (a[6] & 0x80) != 0;
  return true;
}

// Short calls are padded with spaces, which ReadAddress strips again. A throw can leave out partly
// extended.
void AppendAddress(const TAx25Address& a, bool last, std::vector<std::uint8_t>& out) {
  if (a.Call.empty() || a.Call.size() > kCallChars)
    throw std::invalid_argument("an AX.25 call has 1 to 6 characters; got '" + a.Call + "'");
  if (a.Ssid < 0 || a.Ssid > 15) throw std::invalid_argument("an AX.25 SSID is 0 to 15");
  for (std::size_t i = 0; i < kCallChars; ++i) {
    const unsigned c = i < a.Call.size() ? static_cast<unsigned char>(a.Call[i]) : ' ';
    if (!Printable(c)) throw std::invalid_argument("an AX.25 call is printable ASCII; got '" + a.Call + "'");
    out.push_back(static_cast<std::uint8_t>(c << 1));
  }
  // Bits 6 and 5 are reserved and sent as 1.
  out.push_back(static_cast<std::uint8_t>((a.Flag ? 0x80 : 0) | 0x60 | (a.Ssid << 1) | (last ? 1 : 0)));
}

}  // namespace

std::optional<TAx25Frame> ParseAx25(const std::uint8_t* bytes, std::size_t size) {
  TAx25Frame f;
  std::size_t at = 0;
  for (std::size_t n = 0;; ++n) {
    // Ten addresses without an end mark are refused, and ReadAddress relies on seven bytes being
    // there.
    if (n == kMaxAddresses || at + kAddressBytes > size) return std::nullopt;
    TAx25Address a;
    if (!ReadAddress(bytes + at, a)) return std::nullopt;
    const bool last = bytes[at + 6] & 1;
    at += kAddressBytes;
    if (n == 0)
      f.Destination = std::move(a);
    else if (n == 1)
      f.Source = std::move(a);
    else
      f.Digipeaters.push_back(std::move(a));
    if (last) {
      if (n == 0) return std::nullopt;  // a source must follow
      break;
    }
  }
  if (at >= size) return std::nullopt;
  f.Control = bytes[at++];
  const bool information = (f.Control & 1) == 0;
  // The mask ignores bit 4, the poll/final bit, so 0x03 and 0x13 both count; a control byte such
  // as 0x01 has no PID.
  const bool unnumbered = (f.Control & 0xEF) == 0x03;
  if (information || unnumbered) {
    if (at >= size) return std::nullopt;
    f.Pid = bytes[at++];
  }
  // With nothing left, at equals size and Info is empty.
  f.Info.assign(bytes + at, bytes + size);
  return f;
}

std::vector<std::uint8_t> Ax25Bytes(const TAx25Frame& f) {
  if (f.Digipeaters.size() > kMaxAddresses - 2) throw std::invalid_argument("an AX.25 frame has at most 8 digipeaters");
  std::vector<std::uint8_t> out;
  AppendAddress(f.Destination, false, out);
  AppendAddress(f.Source, f.Digipeaters.empty(), out);
  for (std::size_t i = 0; i < f.Digipeaters.size(); ++i)
    AppendAddress(f.Digipeaters[i], i + 1 == f.Digipeaters.size(), out);
  out.push_back(f.Control);
  // Pid is written whatever Control says, but ParseAx25 expects it by Control alone, so the two
  // must agree for a frame to read back the same.
  if (f.Pid) out.push_back(*f.Pid);
  out.insert(out.end(), f.Info.begin(), f.Info.end());
  return out;
}

std::string AddressText(const TAx25Address& a) {
  return a.Ssid == 0 ? a.Call : a.Call + "-" + std::to_string(a.Ssid);
}

std::string Ax25HeaderText(const TAx25Frame& f) {
  std::string text = AddressText(f.Source) + ">" + AddressText(f.Destination);
  // With flags set on the first two of A, B, C the list reads A,B*,C; zero matches no position, so
  // no star appears.
  std::size_t repeated = 0;  // digipeaters up to the last one that has repeated
  for (std::size_t i = 0; i < f.Digipeaters.size(); ++i)
    if (f.Digipeaters[i].Flag) repeated = i + 1;
  for (std::size_t i = 0; i < f.Digipeaters.size(); ++i)
    text += "," + AddressText(f.Digipeaters[i]) + (i + 1 == repeated ? "*" : "");
  return text;
}

std::string PrintableText(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = bytes[i];
    if (Printable(b)) {
      text += static_cast<char>(b);
    } else {
      // Byte 0x0D becomes <0x0d>.
      text += "<0x";
      text += kHex[b >> 4];
      text += kHex[b & 15];
      text += '>';
    }
  }
  return text;
}

}  // namespace frames
