#pragma once
// Where the transmissions of a recording are: a spectrogram against each
// frequency's own running noise floor.
//
//   1. Short spectra (256 points, Hann, half overlapping; on a long
//      recording side by side, neighbouring ones averaged so that at most
//      65536 rows remain).
//   2. Each frequency's noise floor: the 3rd percentile of its powers over
//      time (from at most 8192 rows; on a short recording up to the 10th,
//      so that 20 rows lie under it), scaled to the mean of noise alone.
//      The floor is measured where nothing is sent, so a receiver's
//      coloured noise (an audio filter, de-emphasis) does not count as
//      signal, and bursts may fill up to 97 % of the recording.
//   3. The signal's frequencies: those whose mean power stands above their
//      floor. Per spectrum, their mean power over the floor, less 1 (0 for
//      noise alone), smoothed over about 16 symbols of the band's width.
//   4. Bursts: runs above a threshold set from the scatter of noise alone,
//      widened while above a lower one, joined across dips shorter than 40
//      symbols or 0.1 s, at least about 50 symbols long.
//   5. Only bursts whose median stands clear of the gaps' scatter: a
//      steady signal with too little noise-only time to read the floor
//      from scatters into runs that do not.
// Noise-only stretches give no measurement to anything after this.

#include <cstddef>
#include <vector>

#include "coherent/CoherentTypes.h"

namespace coherent {

struct TBurstSpan {
  std::size_t First = 0;            // first input sample
  std::size_t End = 0;              // one past the last
};

// The bursts in time order; empty when the recording is too short to tell
// or no frequency ever stands above its floor (a signal that fills it, or
// noise alone): the caller then takes the recording whole.
std::vector<TBurstSpan> FindBursts(const TRecording& recording);

}  // namespace coherent
