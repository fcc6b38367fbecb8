/*
 * Gives the pictures one way to read samples held as floats, 16-bit integers or I/Q pairs.
 */
#include "TSamplesView.h"

#include <algorithm>

// Floats take precedence over 16-bit samples, which are scaled so that -32768 becomes -1 and 16384
// becomes 0.5. The range is not checked: first plus the length of out must stay within the
// samples.
void TSamplesView::ReadReal(std::size_t first, std::span<float> out) const noexcept {
  if (!Real.empty()) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = Real[first + i];
    return;
  }
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(Short[first + i]) * (1.0f / 32768.0f);
}

TSamplesView TSamplesView::Of(const coherent::TRecording& recording) noexcept {
  TSamplesView view;
  view.SampleRate = recording.SampleRate;
  if (recording.Complex)
    view.Iq = recording.Iq;
  else
    view.Real = recording.Real;
  return view;
}

TSamplesView TSamplesView::Of(std::span<const std::int16_t> samples, std::int64_t count, double rate) noexcept {
  TSamplesView view;
  view.SampleRate = rate;
  // A negative count gives an empty view and one too large the whole buffer, as first() must not
  // exceed the span. The samples are borrowed and must outlive the view.
  view.Short = samples.first(static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(samples.size()))));
  return view;
}
