/*
 * Checks a run's text fields against the sample rate and returns a warning for each limit they
 * break. Fields are parsed first, and one that does not parse is skipped by every check that needs
 * it. The rate and the carrier are judged independently, so both can warn.
 */
#include "RunWarnings.h"

#include <cstdio>
#include <optional>

#include "app/FloatText.h"

namespace {

std::optional<double> Number(const std::string& text) {
  try {
    return StrToFloat(text);
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

std::string Format(const char* format, double a, double b) {
  char text[200];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

std::vector<std::string> RunWarnings(const TRunFields& fields, std::int32_t sampleRate) {
  std::vector<std::string> warnings;
  const double fs = sampleRate, nyquist = fs / 2;
  const std::optional<double> freq = Number(fields.Freq), rate = Number(fields.Rate), band = Number(fields.Band);
  // Written as a negation so that NaN, which fails every comparison, lands here too.
  if (rate && !(*rate > 0))
    warnings.push_back(Format("the symbol rate %g Bd cannot be received: it must be above 0 and at most the "
                              "sample rate (%g Hz)", *rate, fs));
  else if (rate && *rate > fs)
    warnings.push_back(Format("the symbol rate %g Bd is above the sample rate (%g Hz)", *rate, fs));
  // At 8000 Hz the limit is 4000: carrier 3900 with band 400 reaches 4100 and gets the band
  // warning, while carrier 4100 gets only the carrier warning.
  if (freq && *freq > nyquist)
    warnings.push_back(Format("the carrier %g Hz is above half the sample rate (%g Hz)", *freq, nyquist));
  else if (freq && band && *freq + *band / 2 > nyquist)
    warnings.push_back(Format("the receive band reaches %g Hz (carrier + band/2), above half the sample rate "
                              "(%g Hz)", *freq + *band / 2, nyquist));
  return warnings;
}
