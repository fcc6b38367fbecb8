/*
 * Reads the options for bursts, gaps, Doppler and audio filtering into one set of pass settings,
 * using the signal's sample rate for the frequency limits. Options that hold two numbers are cut
 * at their separator first, each half then going through the same strict number parser. A last
 * check judges the result together with the signal.
 */
#include "PassOptions.h"

#include <stdexcept>
#include <string_view>
#include <utility>

#include "synth/NumberText.h"
#include "cli/options/OptionValue.h"
#include "synth/TPassSource.h"

namespace {

// "A" or "A<sep>B"; both halves read by the same rule.
std::pair<std::string_view, std::string_view> Halves(std::string_view text, char sep, bool needBoth,
                                                     std::string_view option, std::string_view allowed) {
  // The cut is at the first separator, so a second one stays in the right half and is refused
  // there as part of a number. The halves are views into the option's text, which must outlive
  // them.
  const std::size_t at = text.find(sep);
  if (at == std::string_view::npos) {
    if (needBoth) RefuseOptionValue(option, text, allowed);
    // A single value serves as both ends: a gap of 2 means from 2 to 2, a fixed gap.
    return {text, text};
  }
  return {text.substr(0, at), text.substr(at + 1)};
}

}  // namespace

TPassSettings MakePassSettings(const TPassOptionTexts& o, const TPskSettings& s) {
  TPassSettings p;
  const double nyquist = s.SampleRate / 2.0;
  if (o.Bursts) p.Bursts = static_cast<int>(ParseWholeOption("--bursts", *o.Bursts, 1, 1000, "a whole number from 1 to 1000"));
  if (o.Gap) {
    const std::string allowed = "seconds from 0 to 1000000, or a range LOW:HIGH to draw each gap from";
    const auto [low, high] = Halves(*o.Gap, ':', false, "--gap", allowed);
    p.GapMinSeconds = ParseRealOption("--gap", low, 0.0, 1e6, allowed);
    p.GapMaxSeconds = ParseRealOption("--gap", high, 0.0, 1e6, allowed);
    // Equal ends are allowed; 2:0.5 is refused as reversed.
    if (p.GapMaxSeconds < p.GapMinSeconds) RefuseOptionValue("--gap", *o.Gap, allowed);
    if (!o.Bursts) throw std::invalid_argument("--gap goes with --bursts");
  }
  if (o.DopplerRate)
    p.DopplerRate = ParseRealOption("--doppler-rate", *o.DopplerRate, -10000.0, 10000.0,
                                    "hertz per second from -10000 to 10000");
  if (o.PassDoppler)
    p.PassDopplerHz = ParseRealOption("--pass-doppler", *o.PassDoppler, 0.0, nyquist,
                                      "hertz from 0 to " + NumberText(nyquist) + " (half the sample rate)");
  if (o.FrequencyStep) {
    const std::string allowed = "HZ@SECONDS: a step of up to " + NumberText(nyquist) + " Hz either way at a time of 0 s or later";
    const auto [hz, at] = Halves(*o.FrequencyStep, '@', true, "--frequency-step", allowed);
    p.StepHz = ParseRealOption("--frequency-step", hz, -nyquist, nyquist, allowed);
    p.StepAtSeconds = ParseRealOption("--frequency-step", at, 0.0, 1e6, allowed);
  }
  if (o.Passband) {
    const std::string allowed = "LOW:HIGH in hertz, 0 < LOW < HIGH < " + NumberText(nyquist) + " (half the sample rate)";
    if (s.Iq) throw std::invalid_argument("--passband is a receiver's audio filter: it does not go with --iq");
    const auto [low, high] = Halves(*o.Passband, ':', true, "--passband", allowed);
    p.PassbandLowHz = ParseRealOption("--passband", low, 0.0, nyquist, allowed);
    p.PassbandHighHz = ParseRealOption("--passband", high, 0.0, nyquist, allowed);
    // The parser lets through 0 and half the sample rate themselves; this refuses both, and equal
    // or reversed edges. At 48000 Hz 300:2700 passes, 300:24000 does not.
    if (!(p.PassbandLowHz > 0.0 && p.PassbandLowHz < p.PassbandHighHz && p.PassbandHighHz < nyquist))
      RefuseOptionValue("--passband", *o.Passband, allowed);
  }
  CheckPassSettings(s, p);
  return p;
}
