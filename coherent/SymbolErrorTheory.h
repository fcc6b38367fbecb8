#pragma once
// Symbol error rate of coherent M-PSK with ideal carrier and timing in white
// Gaussian noise, as the yardstick the receiver is measured against.
//   M = 2:  Q(sqrt(2 Es/N0))
//   M = 4:  2 Q(sqrt(Es/N0)) - Q(sqrt(Es/N0))^2
//   M = 8:  (1/pi) * integral over (0, (M-1) pi / M) of
//           exp(-(Es/N0) sin^2(pi/M) / sin^2 phi) dphi   (Craig's form, exact
//           for any M; integrated numerically)

namespace coherent {

// Throws std::invalid_argument for phases other than 2, 4 or 8.
double PskSymbolErrorRate(int phases, double esN0dB);

// Craig's integral for any M >= 2 (the M = 8 case above).
double PskSymbolErrorRateCraig(int phases, double esN0dB);

}  // namespace coherent
