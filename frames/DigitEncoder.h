#pragma once
// The sending side of TFrameChain, for test signals: the digits that carry
// bits through the line codes, so that a receiving chain with the same
// settings (at rotation 0) gets the bits back exactly. The codes are
// applied in the reverse order of their undoing, each history starting at
// zero as the receiving side's does:
//   nrzi   x_k = x_(k-1) xor not y_k          g3ruh  x_k = y_k xor x_(k-12) xor x_(k-17)
//   diff   x_k = x_(k-1) xor y_k (bits)       ccsds  x_k = y_k xor s_k
//          d_k = (e_k + d_(k-1)) mod M (digits)
// Bits fill whole symbols, most significant first; a last partial symbol
// is padded with 0s.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SymbolBits.h"
#include "LineCode.h"

namespace frames {

// Throws std::invalid_argument for phases other than 2, 4 or 8.
std::string EncodeDigits(const std::vector<std::uint8_t>& bits, int phases, TBitMapping mapping,
                         const std::vector<TLineCode>& line);

// PSK31 on two phases: idleBits 0s (phase reversals, the idle signal a
// receiver settles on), the text's varicode, then tailBits 1s (a steady
// carrier). A 0 is sent as a change of phase, as TFrameChain reads it with
// the default line code (diff). Throws as VaricodeOf for a byte above 127.
std::string Psk31Digits(std::string_view text, std::size_t idleBits, std::size_t tailBits);

}  // namespace frames
