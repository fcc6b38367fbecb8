#pragma once
// PSK31's varicode: each ASCII character (0..127) is a code of 1 to 10
// bits that starts and ends with 1 and never holds two 0s in a row, so
// characters are sent back to back with "00" between them and a run of 0s
// is idle. Frequent characters have the short codes (space "1", 'e' "11").
// On the air a 0 is a phase reversal and a 1 a steady phase.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frames {

struct TVaricode {
  std::uint16_t Bits;  // the code, its first bit the most significant of Length bits
  int Length;          // 1..10
};

// The code of an ASCII character; throws std::invalid_argument for a byte
// above 127.
TVaricode VaricodeOf(unsigned char c);

// The character whose code is `bits` (the code with its leading 1, as a
// number: "1011" is 11), or -1 when no character has it.
int CharacterOfVaricode(std::uint32_t bits) noexcept;

// The bits that send text: each character's code followed by "00", one
// 0 or 1 per element. Throws as VaricodeOf.
void AppendVaricodeBits(std::string_view text, std::vector<std::uint8_t>& bits);

}  // namespace frames
