#pragma once
// The sending side of THdlcDeframer, for test signals: flags, and frames
// with their check, least significant bit first, a 0 stuffed after every
// five 1s. Bits are one 0 or 1 per element.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace frames {

// Appends count flags (01111110).
void AppendFlags(std::size_t count, std::vector<std::uint8_t>& bits);

// Appends the frame and its CRC-16/X.25 check, stuffed; no flags.
void AppendStuffedFrame(const std::uint8_t* frame, std::size_t size, std::vector<std::uint8_t>& bits);

}  // namespace frames
