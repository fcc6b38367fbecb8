/*
 * Holds the named channels and the range check for channel settings. Lookup and help text walk the
 * same table, so a new row appears in both; CheckChannelSettings is a separate call that
 * ChannelPreset does not make.
 */
#include "TChannelSettings.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "NumberText.h"

namespace {

struct TPreset {
  std::string_view Name;
  TChannelSettings Settings;
  std::string_view Words;
};

// Settings are in the order delay, spread, echo. The words repeat those numbers by hand, so change
// both together, and the array size with the number of rows.
constexpr std::array<TPreset, 5> kPresets{{
    {"good", {0.5, 0.1, 0.0}, "two fading paths of equal mean power, 0.5 ms apart, Doppler spread 0.1 Hz"},
    {"moderate", {1.0, 0.5, 0.0}, "two fading paths of equal mean power, 1 ms apart, Doppler spread 0.5 Hz"},
    {"poor", {2.0, 1.0, 0.0}, "two fading paths of equal mean power, 2 ms apart, Doppler spread 1 Hz"},
    {"flutter", {0.5, 10.0, 0.0}, "two fading paths of equal mean power, 0.5 ms apart, Doppler spread 10 Hz"},
    {"static2", {1.0, 0.0, -3.0}, "no fading: the signal and a fixed echo 1 ms later at -3 dB"},
}};

}  // namespace

std::optional<TChannelSettings> ChannelPreset(std::string_view name) {
  for (const TPreset& p : kPresets)
    if (p.Name == name) return p.Settings;
  return std::nullopt;
}

std::string ChannelPresetList() {
  std::string text;
  for (const TPreset& p : kPresets) {
    text += "  ";
    text += p.Name;
    // Pads names to ten columns: "good" gets six spaces. The subtraction is unsigned, so a name
    // longer than ten characters would wrap to a huge count.
    text.append(10 - p.Name.size(), ' ');
    text += p.Words;
    text += '\n';
  }
  return text;
}

void CheckChannelSettings(const TChannelSettings& s) {
  // The range is written negated so that NaN, which fails both comparisons, is refused too.
  if (!(s.DelayMs >= 0.0 && s.DelayMs <= kMaxChannelDelayMs))
    throw std::invalid_argument("the channel's delay must be from 0 to " + NumberText(kMaxChannelDelayMs) + " ms");
  if (!(s.SpreadHz >= 0.0 && s.SpreadHz <= kMaxChannelSpreadHz))
    throw std::invalid_argument("the Doppler spread must be from 0 to " + NumberText(kMaxChannelSpreadHz) + " Hz");
  if (!(s.EchoDb >= -40.0 && s.EchoDb <= 0.0)) throw std::invalid_argument("the echo must be from -40 to 0 dB");
}
