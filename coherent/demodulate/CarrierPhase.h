#pragma once
// The carrier's phase at every symbol, from the whole recording (Viterbi &
// Viterbi): raising a matched-filter point z to the M-th power wipes out the
// modulation and leaves M times the carrier's phase. The phasors
//   c = z^M / |z|^(M-2)     (phase M arg z, weight |z|^2)
// form a line that TLineTrack follows: its frequency is M times the residual
// carrier offset, its smoothed phase over M the carrier phase, known up to a
// multiple of 2 pi / M (the ambiguity the caller resolves).

#include <cstdint>
#include <vector>

#include "coherent/CoherentTypes.h"
#include "coherent/demodulate/LineTrack.h"

namespace coherent {

class TCarrierPhase {
 public:
  TCarrierPhase(const std::vector<TSample>& symbols, int phases, double symbolRate);

  // Carrier phase at symbol i (an index into the symbols), radians, unwrapped;
  // fractions of i interpolate.
  double PhaseAt(double i) const noexcept { return Line_.PhaseAt(i) / Phases_; }
  // The straight piece of the phase that holds symbol i: its slope
  // (radians per symbol) and the first symbol past it.
  TLineTrack::TPiece PieceAt(std::int64_t i) const noexcept {
    TLineTrack::TPiece piece = Line_.PieceAt(i);
    piece.Slope /= Phases_;
    return piece;
  }
  bool LockedAt(std::int64_t i) const noexcept { return Line_.SeenAt(i); }
  // The residual carrier offset found, Hz.
  double OffsetHz() const noexcept { return Line_.Frequency() / Phases_ * SymbolRate_; }
  std::int64_t Overruled() const noexcept { return Line_.Overruled(); }

 private:
  static TLineTrack Track(const std::vector<TSample>& symbols, int phases, double symbolRate);

  int Phases_;
  double SymbolRate_;
  TLineTrack Line_;
};

}  // namespace coherent
