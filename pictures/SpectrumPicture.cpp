/*
 * Averages a recording's power spectrum and draws it in dB relative to its strongest bin.
 * AverageSpectrum picks the transform size and hands the samples to the real or the complex
 * estimator; SpectrumPicture draws a spectrum already computed. The painting order matters: band
 * shade, grid and symbol-rate lines lie under the curve, while the carrier line, the key and the
 * axes go over it.
 */
#include "SpectrumPicture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "FontGlyphs.h"
#include "PictureTitle.h"
#include "Text.h"

namespace {

constexpr double kBinHz = 4.0;
constexpr std::size_t kSegments = 1024;
constexpr double kFloorShare = 0.05;   // the level at this share of the bins sets the axis's foot
constexpr double kBelowFloorDb = 10.0;

}  // namespace

coherent::TPowerSpectrum AverageSpectrum(const TSamplesView& samples) {
  const std::size_t n = samples.Size();
  // The size follows from the wanted bin width, then is halved until the recording fills one
  // segment, but not below 4. A short recording thus gets wider bins, and one under 4 samples an
  // empty spectrum.
  std::size_t size = coherent::PowerOfTwoAbove(static_cast<std::size_t>(samples.SampleRate / kBinHz));
  while (size > 4 && size > n) size /= 2;
  if (n < 4) return {};
  if (samples.Complex()) return coherent::ComplexPowerSpectrum(samples.Iq, samples.SampleRate, size, kSegments);
  // Real samples are fetched piece by piece through ReadReal, so 16-bit input needs no converted
  // copy of the whole recording.
  return coherent::RealPowerSpectrum([&samples](std::size_t first, std::span<float> out) { samples.ReadReal(first, out); },
                                     n, samples.SampleRate, size, kSegments);
}

TBitmap SpectrumPicture(const TRunSeen& seen, const coherent::TPowerSpectrum& spectrum, const TPictureTexts& texts,
                        std::optional<std::pair<double, double>> shownHz) {
  TBitmap image(kSpectrumWidth, kSpectrumHeight);
  const std::vector<double>& d = spectrum.Density;
  const double firstHz = spectrum.FirstHz, lastHz = spectrum.FrequencyOf(static_cast<double>(d.size()) - 1.0);
  // With fewer than two bins the range is widened to 1 Hz, because the frame divides by high minus
  // low.
  const auto [lowHz, highHz] = shownHz.value_or(std::pair{firstHz, d.size() > 1 ? lastHz : firstHz + 1.0});
  double most = 0.0;
  for (double v : d) most = std::max(most, v);
  std::vector<double> db(d.size());
  // Limiting the density to 1e-12 of the maximum keeps log10 away from zero; empty bins come out
  // at -120 dB.
  for (std::size_t k = 0; k < d.size(); ++k) db[k] = 10.0 * std::log10(std::max(d[k], most * 1e-12) / most);
  double foot = -60.0;
  if (!db.empty() && most > 0.0) {
    std::vector<double> sorted(db);
    const auto at = sorted.begin() + static_cast<std::ptrdiff_t>(kFloorShare * static_cast<double>(sorted.size() - 1));
    std::nth_element(sorted.begin(), at, sorted.end());
    // Rounded down to a whole 10 dB and never above -20: a low-level bin at -47 dB gives -57,
    // hence a foot of -60.
    foot = std::min(-20.0, std::floor((*at - kBelowFloorDb) / 10.0) * 10.0);
  }
  TPlotFrame frame(image, kSpectrumBox, {lowHz, highHz, texts.FrequencyHz}, {foot, 5.0, texts.PowerDb});
  std::string subtitle = Printf("%s %.1f %s, %s %.1f %s", texts.Carrier.c_str(), seen.CarrierHz, texts.Hz.c_str(),
                                texts.SymbolRate.c_str(), seen.SymbolRate, texts.Baud.c_str());
  if (seen.BandLowHz && seen.BandHighHz)
    subtitle += Printf(", %s %.0f..%.0f %s", texts.Band.c_str(), *seen.BandLowHz, *seen.BandHighHz, texts.Hz.c_str());
  frame.Begin(PictureTitle(seen, texts, texts.Spectrum), subtitle, kPaper);
  if (seen.BandLowHz && seen.BandHighHz) {
    const TPlotBox& box = frame.Box();
    image.BrushColor = kBandShade;
    // The right edge of the fill is exclusive, so 1 is added to include the upper limit's own
    // column. The max and min keep the shade inside the plot when only part of the spectrum is
    // shown.
    image.FillRect(std::max(box.Left, frame.Column(*seen.BandLowHz)), box.Top,
                   std::min(box.Right, frame.Column(*seen.BandHighHz) + 1), box.Bottom);
  }
  frame.Grid(kGrid);
  frame.VerticalLine(seen.CarrierHz - seen.SymbolRate / 2.0, kMarkGreen, true);
  frame.VerticalLine(seen.CarrierHz + seen.SymbolRate / 2.0, kMarkGreen, true);
  // The curve: within each column, its strongest bin (a narrow line stays seen).
  const TPlotBox& box = frame.Box();
  int lastX = 0, lastY = 0;
  bool started = false;
  for (int x = box.Left; x < box.Right; ++x) {
    const double f0 = lowHz + (highHz - lowHz) * (x - box.Left) / box.Width();
    const double f1 = lowHz + (highHz - lowHz) * (x + 1 - box.Left) / box.Width();
    // Column edges as fractional bin indices. Rounding both up gives neighbouring columns disjoint
    // bins: 2.5 to 5.2 takes bins 3, 4 and 5.
    const double b0 = (f0 - firstHz) / spectrum.BinHz, b1 = (f1 - firstHz) / spectrum.BinHz;
    long from = static_cast<long>(std::ceil(b0)), to = static_cast<long>(std::ceil(b1));
    // Zoomed in, a column may hold no bin and then takes the one nearest its middle: 2.2 to 2.6
    // gives bin 2.
    if (to <= from) from = static_cast<long>(std::lround((b0 + b1) / 2.0)), to = from + 1;
    from = std::max(from, 0L);
    to = std::min(to, static_cast<long>(db.size()));
    // Columns beyond either end of the spectrum draw nothing.
    if (to <= from) continue;
    const double top = *std::max_element(db.begin() + from, db.begin() + to);
    // Levels under the foot run along the bottom row instead of leaving the plot.
    const int y = std::clamp(frame.Row(top), box.Top, box.Bottom - 1);
    if (started) {
      image.PenColor = kTrace;
      image.MoveTo(lastX, lastY);
      image.LineTo(x, y);
    }
    // Set separately so that the first point, to which no line leads, is marked too.
    image.SetPixel(x, y, kTrace);
    lastX = x, lastY = y, started = true;
  }
  frame.VerticalLine(seen.CarrierHz, kMarkRed);
  // The key, top right inside the plot.
  const int keyX = box.Right - 8 - 16 * kGlyphWidth, keyY = box.Top + 10;
  const std::pair<TColor, std::string> keys[] = {{kMarkRed, texts.Carrier},
                                                 {kMarkGreen, texts.SymbolRate},
                                                 {kBandShade, texts.Band}};
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    const int y = keyY + static_cast<int>(i) * (kGlyphHeight + 3);
    image.BrushColor = keys[i].first;
    image.FillRect(keyX, y - 3, keyX + 14, y + 4);
    DrawLabel(image, keyX + 20, y, keys[i].second, kInk, TAlign::Left);
  }
  frame.Axes();
  return image;
}
