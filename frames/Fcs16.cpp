#include "Fcs16.h"

#include <array>

namespace frames {

namespace {

// The register's step for each byte value: the reflected generator 0x8408
// applied eight times.
constexpr std::array<std::uint16_t, 256> MakeTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned r = b;
    for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ 0x8408u : r >> 1;
    table[b] = static_cast<std::uint16_t>(r);
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kTable = MakeTable();

}  // namespace

std::uint16_t FcsRegister(const std::uint8_t* bytes, std::size_t size) noexcept {
  std::uint16_t r = 0xFFFF;
  for (std::size_t i = 0; i < size; ++i) r = static_cast<std::uint16_t>((r >> 8) ^ kTable[(r ^ bytes[i]) & 0xFF]);
  return r;
}

}  // namespace frames
