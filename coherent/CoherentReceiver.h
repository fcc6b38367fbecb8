#pragma once
// The coherent receiver: it sees the whole recording, so it estimates first
// and demodulates second.
//
//   EstimateSignal   (first pass)  finds the band, brings it to complex
//                                  baseband once, and estimates carrier,
//                                  symbol rate, phases, pulse and Es/N0
//   DemodulateBaseband (second pass) matched filter, symbol timing, carrier
//                                  phase over the whole file, decisions
//   Receive          both, for callers that start from a recording

#include "coherent/CoherentTypes.h"

namespace coherent {

// First pass. Fills baseband (when not null) with the signal brought down
// around the estimated carrier, for the second pass: its CenterHz lies
// within 5 % of the symbol rate of Params.CarrierHz (the second pass removes
// the difference), it keeps the band the pulse needs (+-2.5 Rs for
// rectangular pulses) and has at least 4 samples per symbol where the
// recording's rate allows. Throws
// std::invalid_argument for a sample rate outside 4000..192000 Hz or a hint
// out of range (phases other than 2, 4, 8; a non-positive rate).
TEstimate EstimateSignal(const TRecording& recording, const THints& hints, TBaseband* baseband,
                         const TProgress& progress = {});

// Second pass, on the baseband of the first. Moved in (std::move), the
// baseband's samples are turned in place, then overwritten by the symbols'
// points as the second walk leaves them behind, and the storage the points
// do not fill goes back to the system: at high symbol rates the samples are
// the run's largest array, and nothing of that size is allocated beside them.
TCoherentResult DemodulateBaseband(TBaseband baseband, const TEstimate& estimate,
                                   const TDemodOptions& options, const TProgress& progress = {});

// Both passes. Result.Estimate.Found is false (and Digits empty) when no PSK
// signal was found.
TCoherentResult Receive(const TRecording& recording, const THints& hints, const TDemodOptions& options,
                        const TProgress& progress = {});

// The result's digits as one line: each transmission's, one blank between
// them (the digits as they are for a recording taken whole).
std::string DigitsLine(const TCoherentResult& result);

}  // namespace coherent
