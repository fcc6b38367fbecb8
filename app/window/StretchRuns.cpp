/*
 * Converts a chosen time span to sample indices, copies those samples into a recording for either
 * receiver, and shifts the resulting positions back. The shift must be applied once per run, with
 * the First of the stretch that was cut.
 */
#include "StretchRuns.h"

#include <algorithm>
#include <cmath>

std::optional<TStretch> StretchOf(double fromS, double toS, double sampleRate, std::int64_t size) {
  // The ends may come in either order. Rounding goes outwards: at 8000 Hz, 1.00005 to 1.50005 s
  // gives samples 8000 to 12001. Clamping precedes the cast because converting an out-of-range
  // double to an integer is undefined.
  const auto first = static_cast<std::int64_t>(std::clamp(std::floor(std::min(fromS, toS) * sampleRate), 0.0, static_cast<double>(size)));
  const auto end = static_cast<std::int64_t>(std::clamp(std::ceil(std::max(fromS, toS) * sampleRate), 0.0, static_cast<double>(size)));
  if (end <= first) return std::nullopt;
  return TStretch{first, end};
}

TMainState ClassicStretch(const TMainState& state, const TStretch& stretch) {
  TMainState part;
  part.SampleRate = state.SampleRate;
  part.FileName = state.FileName;
  part.LastDir = state.LastDir;
  // Clipped again to this recording, and first to end, so the iterators below form a valid,
  // possibly empty, range.
  const auto end = std::min<std::int64_t>(stretch.End, state.SampleCount);
  const auto first = std::min(stretch.First, end);
  part.Samples.assign(state.Samples.begin() + first, state.Samples.begin() + end);
  part.SampleCount = static_cast<std::int32_t>(end - first);
  return part;
}

coherent::TRecording CoherentStretch(const coherent::TRecording& recording, const TStretch& stretch) {
  coherent::TRecording part;
  part.SampleRate = recording.SampleRate;
  part.Complex = recording.Complex;
  const auto end = std::min<std::int64_t>(stretch.End, static_cast<std::int64_t>(recording.Size()));
  const auto first = std::min(stretch.First, end);
  if (recording.Complex)
    part.Iq.assign(recording.Iq.begin() + first, recording.Iq.begin() + end);
  else
    part.Real.assign(recording.Real.begin() + first, recording.Real.begin() + end);
  return part;
}

TSamplesView ClassicSamples(const TMainState& state) {
  // A rate not yet set falls back to 8000 Hz.
  return TSamplesView::Of(state.Samples, state.SampleCount, state.SampleRate > 0 ? state.SampleRate : 8000.0);
}

void ShiftStrobes(TClassicStrobes& strobes, std::int64_t first) {
  // Added in 64 bits, then narrowed; the shifted position must fit 32.
  for (std::int32_t& p : strobes.Positions) p = static_cast<std::int32_t>(p + first);
}

void ShiftSymbols(coherent::TCoherentResult& result, std::int64_t first) {
  for (coherent::TSymbol& s : result.Symbols) s.SamplePos += first;
}
