#pragma once
// The recording as the receiver's level estimates can take it. Every power
// the estimates sum is a square of samples in float: one sample of 3.4e38
// makes it infinite, one click 100 times the signal's level makes the block
// that holds it the loudest of the file, and a file scaled by 1e20 overflows
// throughout. So, measured against the level most samples keep (the 99.9th
// percentile of the magnitudes, from a spread of up to 65536 samples):
//
//   - an isolated outlier (a magnitude above kOutlierRatio times the level
//     and times every sample 3 to 16 places either side: a click up to five
//     samples wide) is set to 0;
//   - what still lies above kClipRatio times the level is clipped to it,
//     its phase kept (no signal is 96 dB above the rest of its file);
//   - a level beyond 2^+-20 is brought near 1 by a power of two, which
//     changes no digit of the mantissas.
//
// Recordings that need none of this (every steady recording) are not
// copied, and the receiver reads them as they are.

#include <optional>

#include "coherent/CoherentTypes.h"

namespace coherent {

inline constexpr double kOutlierRatio = 8.0;
inline constexpr double kClipRatio = 65536.0;

// The tamed copy, or none when the recording is fine as it is.
std::optional<TRecording> TamedRecording(const TRecording& recording);

}  // namespace coherent
