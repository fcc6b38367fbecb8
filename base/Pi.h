#pragma once
// Pi's multiples, each written once for the whole program.

#include <numbers>

// In double, for phase arithmetic done as the samples or symbols go by.
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

// At extended precision, for tables computed once (window weights,
// twiddles, filter designs), so the stored doubles round from the best
// value.
inline constexpr long double kPiLong = 3.14159265358979323846264338327950288L;
inline constexpr long double kTwoPiLong = 6.28318530717958647692528676655900577L;
inline constexpr long double kFourPiLong = 12.5663706143591729538505735331180115L;
inline constexpr long double kSixPiLong = 18.8495559215387594307758602996770173L;
