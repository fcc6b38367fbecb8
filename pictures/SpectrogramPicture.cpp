/*
 * Turns power cells into a colour picture and lays the transmissions' marks over it. The cells are
 * computed first, apart from the drawing, so the caller passes the same cells on to
 * SpectrogramPicture or DrawSpectrogram. SpectrogramPicture paints paper and titles, then lets
 * DrawSpectrogram fill the plot area; DrawSpectrogram alone writes no title. The colour scale is
 * taken from the cells themselves, so equal colours in two pictures need not mean equal power.
 */
#include "SpectrogramPicture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "PictureTitle.h"

namespace {

constexpr double kFloorShare = 0.1;  // the level at this share of the cells is the floor
constexpr double kBelowFloorDb = 3.0;
constexpr double kMinRangeDb = 20.0;

}  // namespace

TSpectrogram SpectrogramCells(const TSamplesView& samples, const TSpectrogramView& view) {
  return TSpectrogram(samples, view, kSpectrogramBox.Width(), kSpectrogramBox.Height());
}

// Mixes linearly between the two stops around the share and packs the result with red in the low
// byte. Share 0.7 lies halfway between the stops at 0.6 and 0.8, which gives red 220, green 75,
// blue 65.
TColor LevelColour(double share) noexcept {
  struct TStop {
    double At;
    int R, G, B;
  };
  static constexpr TStop kStops[] = {{0.0, 0, 0, 40}, {0.35, 40, 20, 160}, {0.6, 190, 30, 110},
                                     {0.8, 250, 120, 20}, {1.0, 255, 250, 180}};
  const double s = std::clamp(share, 0.0, 1.0);
  std::size_t i = 1;
  while (i + 1 < std::size(kStops) && s > kStops[i].At) ++i;
  const TStop& a = kStops[i - 1];
  const TStop& b = kStops[i];
  const double f = (s - a.At) / (b.At - a.At);
  const auto mix = [f](int u, int v) { return static_cast<TColor>(std::lround(u + (v - u) * f)); };
  return mix(a.R, b.R) | (mix(a.G, b.G) << 8) | (mix(a.B, b.B) << 16);
}

void DrawSpectrogram(TBitmap& image, const TPlotBox& box, const TRunSeen& seen, const TSpectrogram& cells,
                     const TPictureTexts& texts) {
  const TSpectrogramView& view = cells.View();
  TPlotFrame frame(image, box, {view.FromS, view.ToS, texts.TimeS}, {view.LowHz, view.HighHz, texts.FrequencyHz});
  // The colour scale: from a little under the floor to the strongest cell.
  std::vector<float> levels;
  levels.reserve(static_cast<std::size_t>(cells.Columns()) * static_cast<std::size_t>(cells.Rows()));
  for (int r = 0; r < cells.Rows(); ++r)
    for (int c = 0; c < cells.Columns(); ++c) levels.push_back(cells.Db(c, r));
  double low = 0.0, high = 1.0;
  if (!levels.empty()) {
    // Only this one order statistic is needed, so a partial ordering replaces a full sort. It
    // shuffles levels, which is harmless because only their maximum is read afterwards.
    const auto at = levels.begin() + static_cast<std::ptrdiff_t>(kFloorShare * static_cast<double>(levels.size() - 1));
    std::nth_element(levels.begin(), at, levels.end());
    low = *at - kBelowFloorDb;
    // The minimum range keeps the divisor below above zero and stops an even recording from being
    // stretched to full contrast: a floor cell at -70 dB gives low -73 and high at least -53.
    high = std::max(low + kMinRangeDb, static_cast<double>(*std::max_element(levels.begin(), levels.end())));
  }
  // Row 0 goes to the bottom pixel row, since frequency runs upwards while image rows run down.
  for (int y = 0; y < std::min(box.Height(), cells.Rows()); ++y)
    for (int x = 0; x < std::min(box.Width(), cells.Columns()); ++x)
      image.SetPixel(box.Left + x, box.Bottom - 1 - y, LevelColour((cells.Db(x, y) - low) / (high - low)));

  for (const TBurstMark& b : seen.Bursts) {
    frame.VerticalLine(b.StartS, kSpanMark, true);
    frame.VerticalLine(b.EndS, kSpanMark, true);
    // The bar sits 1 % of the shown range under the top edge, so clipping does not remove it.
    const double top = view.HighHz - (view.HighHz - view.LowHz) * 0.01;
    frame.Line(b.StartS, top, b.EndS, top, kSpanMark);
    // The carrier is linear in time, so its two end points define the whole track.
    const auto carrier = [&b](double t) { return b.CarrierHz + b.SweepHzPerS * (t - b.SweepCentreS); };
    frame.Line(b.StartS, carrier(b.StartS), b.EndS, carrier(b.EndS), kTrackMark);
  }
  frame.Axes();
}

TBitmap SpectrogramPicture(const TRunSeen& seen, const TSpectrogram& cells, const TPictureTexts& texts) {
  TBitmap image(kSpectrogramWidth, kSpectrogramHeight);
  const TSpectrogramView& view = cells.View();
  // The unit is what follows the last space of the axis name: "time, s" gives "s". Without a
  // space, rfind + 1 wraps to 0 and the whole name is used.
  std::string subtitle = Printf("%.1f %s, FFT %zu", view.ToS - view.FromS, texts.TimeS.substr(texts.TimeS.rfind(' ') + 1).c_str(),
                                cells.FftSize());
  if (!seen.Bursts.empty()) subtitle += Printf(", %s: %zu", texts.Bursts.c_str(), seen.Bursts.size());
  // Begin needs only the box, so empty axes do. It wipes the image and must run before the cells
  // are drawn.
  TPlotFrame(image, kSpectrogramBox, {}, {}).Begin(PictureTitle(seen, texts, texts.Spectrogram), subtitle, kPaper);
  DrawSpectrogram(image, kSpectrogramBox, seen, cells, texts);
  return image;
}
