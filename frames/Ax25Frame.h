#pragma once
// The AX.25 frame inside an HDLC frame (its check already taken off):
//   destination, source, 0..8 digipeaters   7 bytes each: six characters
//                                           shifted left one bit (spaces pad
//                                           short calls), then the SSID byte
//                                           (bit 7: C in the first two, H "has
//                                           been repeated" in digipeaters;
//                                           bits 4..1: SSID; bit 0: set on the
//                                           last address)
//   control                                 1 byte
//   PID                                     1 byte, in I frames (bit 0 of
//                                           control clear) and UI frames
//                                           (control 0x03 or 0x13)
//   information                             the rest

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frames {

struct TAx25Address {
  std::string Call;    // up to six characters, padding removed
  int Ssid = 0;        // 0..15
  bool Flag = false;   // C bit (destination, source) or H bit (digipeater)
};

struct TAx25Frame {
  TAx25Address Destination;
  TAx25Address Source;
  std::vector<TAx25Address> Digipeaters;  // in path order, at most 8
  std::uint8_t Control = 0x03;
  std::optional<std::uint8_t> Pid;        // I and UI frames only
  std::vector<std::uint8_t> Info;         // the information field
};

// The frame in bytes, or none when they are no AX.25 frame: shorter than
// two addresses and a control byte, more than ten addresses, an address
// character that is not printable ASCII or a character byte with bit 0 set.
std::optional<TAx25Frame> ParseAx25(const std::uint8_t* bytes, std::size_t size);

// The frame's bytes (for the generator). Throws std::invalid_argument for a
// call that is empty, longer than six characters or not printable ASCII,
// an SSID outside 0..15 or more than 8 digipeaters.
std::vector<std::uint8_t> Ax25Bytes(const TAx25Frame& frame);

// "CALL" or "CALL-SSID".
std::string AddressText(const TAx25Address& address);

// "SRC>DST" and ",DIGI" for each digipeater, "*" after the last one that
// has repeated the frame: the form packet-radio programs print.
std::string Ax25HeaderText(const TAx25Frame& frame);

// Printable ASCII bytes as they are, every other byte as <0xNN>.
std::string PrintableText(const std::uint8_t* bytes, std::size_t size);

}  // namespace frames
