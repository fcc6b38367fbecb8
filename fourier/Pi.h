#pragma once
// Pi and its multiples at extended precision, for the tables computed once
// (window weights, twiddles), so the stored doubles round from the best value.

namespace Fourier {

inline constexpr long double kPi = 3.14159265358979323846264338327950288L;
inline constexpr long double kTwoPi = 6.28318530717958647692528676655900577L;
inline constexpr long double kFourPi = 12.5663706143591729538505735331180115L;
inline constexpr long double kSixPi = 18.8495559215387594307758602996770173L;

}  // namespace Fourier
