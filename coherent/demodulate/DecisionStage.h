#pragma once
// The second pass's last step, once the carrier phase is known over the
// whole recording: every point turned by the carrier phase and decided, the
// gain measured block by block from the decided points, the digits shown
// (plain or differential), the points scaled onto the unit circle, and the
// figures of quality (lamps, EVM, Es/N0) over the symbols where both lamps
// were lit.

#include <cstdint>
#include <vector>

#include "coherent/CoherentTypes.h"
#include "coherent/demodulate/CarrierPhase.h"

namespace coherent {

// A symbol's clock lamp. A byte per lamp rather than a bit: each bit set in
// turn was a load and a store of the same word, every symbol waiting on the
// last one's store. Nor a byte of char type: a store through char may alias
// any object, so every lamp stored sent the walk back to memory for its
// state.
struct TLamp {
  bool Lit;
};

// The digit nearest a point's angle (digit k at 2 pi k / M), M = phases.
// Decided on the point turned by half a step in single precision, whose
// borders are then the axes (and for eight phases the diagonals): within
// about 5e-7 rad of a border the turn's rounding may put a point on
// either side, and a point exactly on one goes by these rules, which an
// angle's rounding to the nearest digit does not follow:
// - a turned part of exactly zero, of either sign, counts as positive:
//   two phases give 0 on the whole imaginary axis; four phases give the
//   diagonals up and right, and down and right, to 0, up and left to 1,
//   down and left to 3;
// - on a turned diagonal (eight phases) the half nearer the turned real
//   axis wins;
// - the origin is 0.
// Points below float's normal range (1e-38) lose their angle in the turn.
int Decide(TSample p, int phases);

// Decides the points (turned in place; then scaled by the gain), and fills
// result's Digits, CarrierLocked, ClockLocked, EvmPercent, Estimate.EsN0dB,
// and with options.KeepSymbols every Symbols[i] but its SamplePos.
// removed: the carrier phase taken off as the rotation, radians; clockLocked:
// one lamp per point.
void DecideSymbols(std::vector<TSample>& points, const TCarrierPhase& carrier, double removed, int phases,
                   const std::vector<TLamp>& clockLocked, const TDemodOptions& options, TCoherentResult& result);

}  // namespace coherent
