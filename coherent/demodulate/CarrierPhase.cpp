#include "coherent/demodulate/CarrierPhase.h"
#include "base/Pi.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <span>

namespace coherent {

namespace {

// The first pass leaves the carrier within a small fraction of a hertz; the
// line is searched for a residual of up to 0.5 % of the symbol rate or
// 0.5 Hz, whichever is more. A narrow search keeps a weak line (eight phases
// near 6 dB) clear of the noise peaks a wide one would offer.
constexpr double kMaxResidualOfRate = 0.005;
constexpr double kMaxResidualHz = 0.5;
// How far the carrier may wander beyond a steady offset, from a steady
// oscillator to a drifting one: its phase and its frequency both random
// walks, of rad^2 and Hz^2 per second (the same number for both).
constexpr double kWanderLevels[] = {1e-6, 1e-4, 1e-2, 1.0};
// Blocks of at least 10 ms: the phase of an oscillator wanders with time,
// not with symbols, and shorter blocks follow nothing that blocks of 8
// symbols at 200 Bd (40 ms) miss; at 2400 Bd a block of 8 symbols was 3 ms,
// and the blocks' smoothing half the carrier's time. 10 ms rather than 5
// took the carrier's time at 2400 Bd from 0.077 to 0.055 s, every
// quality figure the same.
constexpr double kMinBlockSeconds = 0.01;
// Blocks of up to 8192 symbols: eight phases at 6 dB need about 4000 for
// their M-th power line to stand clear.
constexpr int kMaxBlock = 8192;

// Phasors [first, first + out.size()) of the symbols: z^M / |z|^(M-2) =
// z^M / (|z|^2)^(M/2 - 1), in double so that no power of a loud
// recording's points overflows; 0 for a point of no power. M a template
// argument: with M a loop bound the loop took a fifth longer.
template <int M>
void MakePhasors(const std::vector<TSample>& symbols, std::size_t first, std::span<std::complex<float>> out) {
  const TSample* z = symbols.data() + first;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // In real arithmetic: std::complex's product checks every result for NaN.
    const double x = z[i].real(), y = z[i].imag();
    const double power = x * x + y * y;
    if (!(power > 0.0)) {
      out[i] = 0.0f;
      continue;
    }
    double re = x * x - y * y, im = 2.0 * x * y;  // z^2
    const double inverse = 1.0 / power;
    for (int k = 2; k < M; k *= 2) {  // z^4 / |z|^2, then z^8 / |z|^6
      const double r = (re * re - im * im) * inverse;
      im = 2.0 * re * im * inverse;
      re = r;
    }
    out[i] = {static_cast<float>(re), static_cast<float>(im)};
  }
}

}  // namespace

TLineTrack TCarrierPhase::Track(const std::vector<TSample>& symbols, int phases, double symbolRate) {
  // Made as the track reads them rather than held (as many as the symbols,
  // as large as the points).
  const auto make = phases == 2 ? &MakePhasors<2> : phases == 4 ? &MakePhasors<4> : &MakePhasors<8>;
  const auto source = [&symbols, make](std::size_t first, std::span<std::complex<float>> out) {
    make(symbols, first, out);
  };
  const double m = phases;
  TLineTrackSettings settings;
  settings.MaxFrequency =
      std::min(0.5, m * std::max(kMaxResidualHz, kMaxResidualOfRate * symbolRate) / symbolRate);
  const double radPerSymbolPerHz = kTwoPi / symbolRate;
  for (const double level : kWanderLevels)
    settings.Wander.push_back({m * m * level / symbolRate,
                               m * m * radPerSymbolPerHz * radPerSymbolPerHz * level / symbolRate});
  settings.MaxBlock = kMaxBlock;
  settings.MinBlock = std::max(8, static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::ceil(kMinBlockSeconds * symbolRate)))));
  return TLineTrack(source, static_cast<std::int64_t>(symbols.size()), settings);
}

TCarrierPhase::TCarrierPhase(const std::vector<TSample>& symbols, int phases, double symbolRate)
    : Phases_(phases), SymbolRate_(symbolRate), Line_(Track(symbols, phases, symbolRate)) {}

}  // namespace coherent
