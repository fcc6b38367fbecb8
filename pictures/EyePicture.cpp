/*
 * Turns the stored traces of either receiver into one or two density panels under a common title.
 * EyePicture chooses the axes and the number of panels from the kind of eye and the phases, then
 * DrawPanel draws one part of the complex readings into the frame it is given. Background and
 * title are drawn once, before the panels, for the whole box.
 */
#include "EyePicture.h"

#include <vector>

#include "PictureTitle.h"
#include "TDensity.h"

namespace {

constexpr int kPanelGap = 30;  // pixels between the two panels

// One panel: the traces' part (real or imaginary) as a density.
void DrawPanel(TPlotFrame& frame, const TEyeSeen& eye, bool imaginary) {
  frame.Grid(kGrid);
  TDensity density(frame.Box());
  const int s = eye.StepsPerSymbol;
  // Both ends count: 16 steps per symbol make 33 readings per trace.
  const std::size_t length = 2 * static_cast<std::size_t>(s) + 1;
  for (std::size_t t = 0; t < eye.Traces(); ++t) {
    const std::complex<float>* trace = eye.Values.data() + t * length;
    // Reading k lies at (k - s) / s symbols: -1 at k = 0, 0 at k = s, +1 at k = 2s. The cast to
    // int comes first because an unsigned k - s would wrap before the centre.
    auto at = [&](std::size_t k) {
      const double v = imaginary ? trace[k].imag() : trace[k].real();
      return std::pair{frame.Column(static_cast<double>(static_cast<int>(k) - s) / s), frame.Row(v)};
    };
    for (std::size_t k = 0; k + 1 < length; ++k) {
      const auto [x0, y0] = at(k);
      const auto [x1, y1] = at(k + 1);
      density.AddLine(x0, y0, x1, y1);
    }
  }
  density.Paint(frame.Image());
  frame.VerticalLine(0.0, kMarkRed, true);
  frame.Axes();
}

}  // namespace

TBitmap EyePicture(const TRunSeen& seen, const TPictureTexts& texts) {
  TBitmap image(kEyeWidth, kEyeHeight);
  const TEyeSeen& eye = seen.Eye;
  const bool envelope = eye.Kind == TEyeSeen::TKind::ClockView;
  const bool two = !envelope && seen.Phases > 2;
  const std::string what = envelope ? texts.ClockView : texts.MatchedFilter;
  const std::string subtitle = Printf("%s, %zu %s", what.c_str(), eye.Traces(), texts.Traces.c_str());
  const TAxis time{-1.0, 1.0, texts.TimeSymbols};
  // ClockView scales the envelope to a mean of 1 at the strobes, which is the middle of 0 to 2.
  const TAxis value = envelope ? TAxis{0.0, 2.0, texts.Envelope} : TAxis{-kEyeReach, kEyeReach, texts.InPhase};
  TPlotFrame(image, kEyeBox, time, value).Begin(PictureTitle(seen, texts, texts.Eye), subtitle, kPaper);
  if (two) {
    // The upper panel's time labels stand in the gap; the axis is named once, below.
    TPlotBox top = kEyeBox, bottom = kEyeBox;
    // (48 + 430 - 30) / 2 = 224, so the lower panel starts at 254 and both are 176 pixels high.
    top.Bottom = (kEyeBox.Top + kEyeBox.Bottom - kPanelGap) / 2;
    bottom.Top = top.Bottom + kPanelGap;
    TPlotFrame upper(image, top, {-1.0, 1.0, ""}, value);
    DrawPanel(upper, eye, false);
    TPlotFrame lower(image, bottom, time, {-kEyeReach, kEyeReach, texts.Quadrature});
    DrawPanel(lower, eye, true);
  } else {
    TPlotFrame whole(image, kEyeBox, time, value);
    DrawPanel(whole, eye, false);
  }
  return image;
}
