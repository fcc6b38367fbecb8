// Analysis windows: the weights that taper a block towards its ends.
//
// With a = i / (N - 1) - 0.5 running from -0.5 to +0.5 over the block:
//   0 rectangular      w = 1
//   1 triangular       w = 1 - 2|a|
//   2 Hann             w = 0.5 cos(2 pi a) + 0.5
//   3 Hamming          w = 0.46 cos(2 pi a) + 0.54
//   4 Blackman-Nuttall w = 0.4891775 cos(2 pi a) + 0.3635819
//                          + 0.1365995 cos(4 pi a) + 0.0106411 cos(6 pi a)
// The weights are not normalised.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Fourier.h"
#include "base/Pi.h"

namespace Fourier {

namespace {

// The weight of type winType (0 .. 4) at centred position a. The position is
// handed in already rounded to a double; the formula runs at extended
// precision with extended constants so that, for instance, the Hamming ends
// come out as 0.08 exactly rather than 0.54 - 0.46 rounded twice.
long double WindowWeight(std::uint8_t winType, double a) noexcept {
  const long double x = a;
  switch (winType) {
    case 0:
      return 1.0L;
    case 1:
      return 1.0L - 2.0L * std::fabs(x);
    case 2:
      return 0.5L * std::cos(kTwoPiLong * x) + 0.5L;
    case 3:
      return 0.46L * std::cos(kTwoPiLong * x) + 0.54L;
    default: {  // 4: the terms are added in the order written above
      long double w = 0.4891775L * std::cos(kTwoPiLong * x) + 0.3635819L;
      w = w + 0.1365995L * std::cos(kFourPiLong * x);
      w = w + 0.0106411L * std::cos(kSixPiLong * x);
      return w;
    }
  }
}

}  // namespace

void MakeWindow(std::uint8_t winType) {
  if (winType > 4) return;
  // A block of one sample has no span to centre on (0 / 0); such a window is
  // never built, and a length of 0 or less has nothing to fill.
  if (FFTSize < 2) return;
  // The table is sized by InitFFT; never write past what it holds.
  const std::size_t count = std::min(static_cast<std::size_t>(FFTSize), WinTable.size());
  const long double span = static_cast<long double>(FFTSize - 1);
  for (std::size_t i = 0; i < count; ++i) {
    const double a = static_cast<double>(static_cast<long double>(i) / span - 0.5L);
    WinTable[i] = static_cast<double>(WindowWeight(winType, a));
  }
}

}  // namespace Fourier
