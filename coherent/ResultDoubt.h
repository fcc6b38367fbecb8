#pragma once
// When the coherent receiver's digits are not to be trusted, in one place
// for the command line and the window.
//
// TEstimate::Confidence is the smallest of four: how far the carrier's and
// the symbol rate's spectral lines stand above their neighbourhood, how
// clearly the number of phases stands out from the power below it, and how
// well the pulse's shape fits. 1 is certain, 0 a guess; a given value no
// line confirmed counts 0.5. Clean signals give 0.9 and more; noisy but
// readable ones 0.2 to 0.9. Below kLowConfidence the estimate was a guess.
// The error vector (EVM, RMS over the decided points, the points on the
// unit circle) says the same from the other side: past sin(pi / M), the
// distance from an ideal point to the nearest decision boundary, a typical
// point lies nearer another digit than its own.

#include "coherent/CoherentTypes.h"

namespace coherent {

inline constexpr double kLowConfidence = 0.1;

// The EVM, in percent, past which an M-phase result is doubted: 100 sin(pi / M).
double DoubtfulEvmPercent(int phases);

// True when the result's digits are likely wrong: a confidence below
// kLowConfidence or an EVM past DoubtfulEvmPercent.
bool LowConfidence(const TCoherentResult& result);

}  // namespace coherent
