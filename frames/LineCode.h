#pragma once
// The line codes a bit stream may carry, undone by the receiving side in the
// order they are listed ("g3ruh,nrzi": descramble, then NRZI-decode).
//
//   nrzi   y_k = not (x_k xor x_(k-1))       a 0 is a change of level
//   diff   y_k = (d_k - d_(k-1)) mod M       the change of phase: on digits
//                                           while no bit-level code comes
//                                           before it, else x_k xor x_(k-1)
//   g3ruh  y_k = x_k xor x_(k-12) xor x_(k-17)   the self-synchronising
//                                           descrambler of 1 + x^12 + x^17
//   ccsds  y_k = x_k xor s_k                 s the period-255 sequence of
//                                           1 + x^3 + x^5 + x^7 + x^8 from the
//                                           all-ones state, s_0 on the
//                                           stream's first bit
//   none   y_k = x_k
// Every history starts at zero (x_(-1) = 0, d_(-1) = 0).
//
// An inverted stream (the receiver's half-turn ambiguity on two phases)
// comes out of nrzi and diff unchanged and out of g3ruh and ccsds still
// inverted, so a chain is blind to inversion once it holds nrzi or diff.

#include <string>
#include <string_view>
#include <vector>

namespace frames {

enum class TLineCode { None, Nrzi, Diff, G3ruh, Ccsds };

// "nrzi", "diff", "g3ruh", "ccsds" or "none", separated by commas; throws
// std::invalid_argument naming the word it does not know.
std::vector<TLineCode> ParseLineCodes(std::string_view text);

// The chain as ParseLineCodes reads it ("none" for an empty chain).
std::string LineCodesText(const std::vector<TLineCode>& codes);

}  // namespace frames
