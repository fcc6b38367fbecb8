#pragma once
// A run over a stretch of the recording (chosen on the spectrogram): the
// stretch as a recording of its own for either receiver, and the run's
// positions moved back onto the whole recording's time line, so that the
// pictures of the run show it where it lies. Qt-free.

#include <cstdint>
#include <optional>

#include "app/TMainState.h"
#include "coherent/CoherentTypes.h"
#include "pictures/RunSeen.h"
#include "pictures/TSamplesView.h"

// Samples [First, End) of a recording.
struct TStretch {
  std::int64_t First = 0;
  std::int64_t End = 0;
};

// The stretch of seconds [fromS, toS) in samples, clipped to the recording;
// none when nothing of it lies inside.
std::optional<TStretch> StretchOf(double fromS, double toS, double sampleRate, std::int64_t size);

// The classic receiver's state with only the stretch's samples.
TMainState ClassicStretch(const TMainState& state, const TStretch& stretch);
// The coherent receiver's recording cut to the stretch.
coherent::TRecording CoherentStretch(const coherent::TRecording& recording, const TStretch& stretch);

// The classic receiver's samples as the pictures read them.
TSamplesView ClassicSamples(const TMainState& state);

// Positions of a run over a stretch moved by its first sample.
void ShiftStrobes(TClassicStrobes& strobes, std::int64_t first);
void ShiftSymbols(coherent::TCoherentResult& result, std::int64_t first);
