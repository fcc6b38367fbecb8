/*
 * Converts between digits and symbol bits by masks and shifts. The masks rely on phases being a
 * power of two, which BitsPerSymbol checks and the other two do not.
 */
#include "SymbolBits.h"

#include <stdexcept>

namespace frames {

int BitsPerSymbol(int phases) {
  switch (phases) {
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: throw std::invalid_argument("the number of phases must be 2, 4 or 8");
  }
}

unsigned SymbolBitsOf(int digit, int phases, TBitMapping mapping) {
  const auto d = static_cast<unsigned>(digit) & static_cast<unsigned>(phases - 1);
  return mapping == TBitMapping::Gray ? d ^ (d >> 1) : d;
}

int DigitOfBits(unsigned bits, int phases, TBitMapping mapping) {
  unsigned d = bits & static_cast<unsigned>(phases - 1);
  // Two shifts suffice for three bits: digit 5 has Gray code 7, and 7 xor 3 xor 1 is 5 again.
  if (mapping == TBitMapping::Gray) d ^= (d >> 1) ^ (d >> 2);
  return static_cast<int>(d);
}

}  // namespace frames
