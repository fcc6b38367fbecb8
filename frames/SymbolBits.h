#pragma once
// Digits to bits and back. A symbol of M phases carries log2(M) bits, most
// significant first on the line. For 4 and 8 phases the bits are the
// digit's Gray code by default (neighbouring phases differ in one bit, so a
// symbol error near the decision boundary costs one bit) or its natural
// binary value; for 2 phases the digit is the bit.
//
//   Gray:     g = d xor (d >> 1)          natural:  g = d
//   inverse:  d = g xor (g >> 1) xor (g >> 2)

namespace frames {

enum class TBitMapping { Gray, Natural };

// log2(phases) for 2, 4 or 8 phases; throws std::invalid_argument otherwise.
int BitsPerSymbol(int phases);

// The bits of digit 0..phases-1 as a number of BitsPerSymbol bits, the
// first bit on the line the most significant.
unsigned SymbolBitsOf(int digit, int phases, TBitMapping mapping);

// The digit whose bits are these (the inverse of SymbolBitsOf).
int DigitOfBits(unsigned bits, int phases, TBitMapping mapping);

}  // namespace frames
