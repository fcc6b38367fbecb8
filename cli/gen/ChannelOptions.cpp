/*
 * Builds the fading channel's settings from the typed options, a preset first and single values
 * over it, and inserts the matching paragraph into the program's help footer.
 */
#include "ChannelOptions.h"

#include <stdexcept>

#include "cli/options/OptionValue.h"
#include "synth/NumberText.h"

std::optional<TChannelSettings> MakeChannelSettings(const TChannelOptionTexts& o) {
  if (!o.Channel && !o.Delay && !o.Spread) return std::nullopt;
  TChannelSettings s;
  if (o.Channel) {
    const auto preset = ChannelPreset(*o.Channel);
    // RefuseOptionValue never returns, so the dereference below has a value.
    if (!preset) RefuseOptionValue("--channel", *o.Channel, "good, moderate, poor, flutter or static2");
    s = *preset;
  } else if (!o.Delay || !o.Spread) {
    throw std::invalid_argument("--delay and --spread go together (or with --channel, whose values they replace)");
  }
  // Read after the preset is copied, or the preset would overwrite them. With a preset and --delay
  // alone, the spread stays the preset's.
  if (o.Delay)
    s.DelayMs = ParseRealOption("--delay", *o.Delay, 0.0, kMaxChannelDelayMs,
                                "a number of milliseconds from 0 to " + NumberText(kMaxChannelDelayMs));
  if (o.Spread)
    s.SpreadHz = ParseRealOption("--spread", *o.Spread, 0.0, kMaxChannelSpreadHz,
                                 "a number of hertz from 0 to " + NumberText(kMaxChannelSpreadHz));
  return s;
}

std::string WithChannelHelp(const std::string& footer) {
  const std::string channel =
      "--channel sends the signal over two propagation paths, y(t) = g1(t) x(t) + g2(t) x(t - d), x the\n"
      "signal's complex form, before the noise is added (the HF model of Watterson, as ITU-R F.1487\n"
      "uses it). Fading paths are independent complex Gaussian processes with a Gaussian Doppler\n"
      "spectrum whose spread is two standard deviations; their mean powers add to 1, so Es/N0 is that\n"
      "of the mean received power. A spread of 0 gives fixed paths, scaled so the mean power stays.\n"
      "The fading follows --seed; the digits and the noise are those without the channel.\n" +
      ChannelPresetList() +
      "--delay and --spread replace a preset's values, or alone (both) give two paths of equal power.\n\n";
  // The last blank line marks where the final paragraph begins. The cut falls after both newlines,
  // and the inserted text ends in a blank line of its own, so the paragraphs stay apart. A footer
  // with no blank line gets the text at its end.
  const std::size_t last = footer.rfind("\n\n");
  if (last == std::string::npos) return footer + "\n\n" + channel;
  return footer.substr(0, last + 2) + channel + footer.substr(last + 2);
}
