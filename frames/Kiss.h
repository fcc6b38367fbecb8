#pragma once
// KISS, the framing packet-radio programs exchange frames in: each frame is
// FEND, a command byte (0x00: data on port 0), the frame's bytes without
// its check, FEND. A FEND inside the frame is sent as FESC TFEND, a FESC
// as FESC TFESC.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace frames {

inline constexpr std::uint8_t kFend = 0xC0;
inline constexpr std::uint8_t kFesc = 0xDB;
inline constexpr std::uint8_t kTfend = 0xDC;
inline constexpr std::uint8_t kTfesc = 0xDD;

// Appends one data frame for port 0..15 to out.
void AppendKissFrame(const std::uint8_t* frame, std::size_t size, std::vector<std::uint8_t>& out, int port = 0);

}  // namespace frames
