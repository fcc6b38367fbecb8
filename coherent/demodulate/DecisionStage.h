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
int Decide(TSample p, int phases);

// Decides the points (turned in place; then scaled by the gain), and fills
// result's Digits, CarrierLocked, ClockLocked, EvmPercent, Estimate.EsN0dB,
// and with options.KeepSymbols every Symbols[i] but its SamplePos.
// removed: the carrier phase taken off as the rotation, radians; clockLocked:
// one lamp per point.
void DecideSymbols(std::vector<TSample>& points, const TCarrierPhase& carrier, double removed, int phases,
                   const std::vector<TLamp>& clockLocked, const TDemodOptions& options, TCoherentResult& result);

}  // namespace coherent
