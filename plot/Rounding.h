#pragma once
// Rounding of a real value to a pixel position or a progress value: to the
// nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Values beyond the 32-bit range saturate at its ends, so a far-away point
// stays far away without overflowing the integer.

#include <cstdint>

std::int32_t RoundToInt(double value) noexcept;
