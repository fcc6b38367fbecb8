#pragma once
// The HDLC frame check sequence: CRC-16/X.25 (generator x^16 + x^12 + x^5 +
// 1, bits taken least significant first, register preset to all ones, the
// result inverted). It is sent after the frame, low byte first, so that the
// register run over frame and check ends at the constant kFcsResidue when
// nothing was changed on the way.

#include <cstddef>
#include <cstdint>

namespace frames {

inline constexpr std::uint16_t kFcsResidue = 0xF0B8;

// The register after bytes, from the preset 0xFFFF (not inverted).
std::uint16_t FcsRegister(const std::uint8_t* bytes, std::size_t size) noexcept;

// The check to send after bytes: the inverted register.
inline std::uint16_t Fcs16(const std::uint8_t* bytes, std::size_t size) noexcept {
  return static_cast<std::uint16_t>(~FcsRegister(bytes, size));
}

// True when bytes end in their own correct check.
inline bool FcsHolds(const std::uint8_t* bytes, std::size_t size) noexcept {
  return size >= 2 && FcsRegister(bytes, size) == kFcsResidue;
}

}  // namespace frames
