#pragma once
// The coherent receiver's run as the window shows it. The receiver sees the
// whole recording, so its symbols exist only once both of its passes have
// ended; the run shows it in two stages, with the classic run's displays:
//
//   working   the receiver runs on a thread of its own; once per frame the
//             progress bar shows its progress and the spectrum shows the
//             block of 1024 input samples at the same fraction of the
//             recording, with the marker at the nominal carrier (for I/Q
//             the spectrum runs from -fs/2 to +fs/2 and the marker stands
//             at the signed carrier)
//   showing   ReplayFrames frames, one per screen frame, over blocks spread
//             evenly from the first to the last: each block's spectrum with
//             the marker at the carrier the receiver found, its decided
//             points in the vector diagram and the lamps as its last symbol
//             left them (TSymbol's lock flags)
//
// then the digits as one line of the memo, the lamps back to grey, and
// every decided point of the run left in the vector diagram as a density. A stop asked for at any
// frame (the window is closing) ends the run there with no result line.

#include <cstdint>
#include <span>
#include <vector>

#include "app/TRunDisplays.h"
#include "app/TRunHost.h"
#include "coherent/CoherentReceiver.h"

// Frames of the showing stage: about a third of a second.
inline constexpr int ReplayFrames = 24;
// Pixels from the centre of the vector diagram to a point on the unit
// circle: the classic receiver's points lie about this far out.
inline constexpr double PointRadius = 60.0;

struct TCoherentRunOutcome {
  coherent::TCoherentResult Result;  // with the symbols; Estimate.Found false: no signal, no digits
  bool Stopped = false;              // ended early because the host asked (nothing appended)
};

// The blocks a run shows: those starting below count - 1024, as the classic run's.
std::int64_t DisplayBlocks(std::int64_t sampleCount) noexcept;

// A sample on the spectrum's scale: x * 32768 clipped to the 16-bit range,
// 0 for a sample that is no number.
float SpectrumLevel(float x) noexcept;

// The block's samples in the spectrum's 16-bit form: SpectrumLevel rounded
// (the in-phase part of I/Q). block holds Fourier::FFTSize samples.
void BlockSamples(const coherent::TRecording& recording, std::int64_t first, std::span<std::int16_t> block) noexcept;

// Runs the receiver with hints over recording (which must not change until
// it returns) and shows it through host and displays. Throws what the
// receiver throws (std::invalid_argument for a hint out of range).
TCoherentRunOutcome RunCoherent(const coherent::TRecording& recording, const coherent::THints& hints,
                                TRunHost& host, TRunDisplays& displays);
