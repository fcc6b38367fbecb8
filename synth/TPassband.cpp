/*
 * Makes a band-pass from two Butterworth filters in series, a high-pass and then a low-pass. Both
 * remember past samples, so each recording needs its own object and its samples in order.
 */
#include "TPassband.h"

#include <liquid/liquid.h>

#include <stdexcept>

namespace {

constexpr unsigned kOrder = 6;

}  // namespace

struct TPassband::TFilters {
  iirfilt_rrrf HighPass = nullptr;
  iirfilt_rrrf LowPass = nullptr;
  // Each handle is tested because the constructor may throw with only one of them made.
  ~TFilters() {
    if (HighPass) iirfilt_rrrf_destroy(HighPass);
    if (LowPass) iirfilt_rrrf_destroy(LowPass);
  }
};

TPassband::TPassband(double lowHz, double highHz, double sampleRate) : Filters_(std::make_unique<TFilters>()) {
  if (!(lowHz > 0.0 && lowHz < highHz && highHz < sampleRate / 2.0))
    throw std::invalid_argument("the passband must run from above 0 Hz to below half the sample rate, low before high");
  // liquid takes the cutoff as a fraction of the sample rate: 300 Hz at 8000 Hz is 0.0375.
  Filters_->HighPass = iirfilt_rrrf_create_prototype(LIQUID_IIRDES_BUTTER, LIQUID_IIRDES_HIGHPASS, LIQUID_IIRDES_SOS,
                                                     kOrder, static_cast<float>(lowHz / sampleRate), 0.0f, 1.0f, 60.0f);
  Filters_->LowPass = iirfilt_rrrf_create_prototype(LIQUID_IIRDES_BUTTER, LIQUID_IIRDES_LOWPASS, LIQUID_IIRDES_SOS,
                                                    kOrder, static_cast<float>(highHz / sampleRate), 0.0f, 1.0f, 60.0f);
  if (!Filters_->HighPass || !Filters_->LowPass) throw std::invalid_argument("the passband filter could not be designed");
}

// Defined here because unique_ptr needs the complete TFilters to delete it.
TPassband::~TPassband() = default;

double TPassband::Filter(double x) noexcept {
  float high = 0.0f, low = 0.0f;
  iirfilt_rrrf_execute(Filters_->HighPass, static_cast<float>(x), &high);
  iirfilt_rrrf_execute(Filters_->LowPass, high, &low);
  return low;
}
