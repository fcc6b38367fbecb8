#pragma once
// Rounding of a real value to a pixel position or a progress value: to the
// nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Values beyond the 32-bit range saturate at its ends, so a far-away point
// stays far away without overflowing the integer. NaN gives INT32_MIN: a
// point that cannot be placed goes as far off the picture as it can.
// Raises no floating-point flag of its own (inexact is not raised either).

#include <cstdint>

std::int32_t RoundToInt(double value) noexcept;
