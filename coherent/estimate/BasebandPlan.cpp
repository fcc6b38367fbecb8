#include "coherent/estimate/BasebandPlan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace coherent {

namespace {

// Output rate over PassHz: room for the M-th power line (estimation); for
// the demodulator a transition band half as wide as PassHz, which keeps the
// filter short, or where that would leave the input undecimated, a tenth
// (a long filter, but the fast convolution's cost hardly depends on its
// length, and half the samples or more go).
constexpr double kEstimationRatePerPass = 3.0;
constexpr double kDemodRatePerPass = 2.5;
constexpr double kDemodTightRatePerPass = 2.1;

std::size_t DecimationFor(double inputRate, double need) {
  return need >= inputRate ? 1 : static_cast<std::size_t>(std::floor(inputRate / need));
}

}  // namespace

TBasebandPlan PlanBaseband(double inputRate, bool complexInput, double centerHz, double symbolRate, double keepHz,
                           TBasebandUse use) {
  const double nyquist = inputRate / 2.0;
  const double minPass = inputRate * 1e-4;  // a floor that keeps the filter finite for absurd requests
  TBasebandPlan plan;
  plan.CenterHz = centerHz;
  double pass = std::max(keepHz, minPass);
  double imageStop = std::numeric_limits<double>::infinity();
  if (complexInput) {
    pass = std::min(pass, 0.45 * inputRate);
  } else {
    // A real input holds the band twice, at +centre and -centre: keep to one side.
    const double c = std::clamp(std::abs(centerHz), 0.0, nyquist);
    pass = std::max(std::min({pass, c, nyquist - c}), minPass);
    const double imageGap = std::min(2.0 * c, inputRate - 2.0 * c);  // distance of the mirror's centre from 0 Hz
    imageStop = imageGap - pass;
  }
  if (use == TBasebandUse::Demodulation) {
    const double perSymbol = kDemodBasebandSamplesPerSymbol * symbolRate;
    plan.Decimation = DecimationFor(inputRate, std::max(perSymbol, kDemodRatePerPass * pass));
    if (plan.Decimation == 1)
      plan.Decimation = DecimationFor(inputRate, std::max(perSymbol, kDemodTightRatePerPass * pass));
  } else {
    plan.Decimation =
        DecimationFor(inputRate, std::max(kBasebandSamplesPerSymbol * symbolRate, kEstimationRatePerPass * pass));
  }
  const double outRate = plan.OutputRate(inputRate);
  double stop = std::min({outRate - pass, imageStop, nyquist});
  // Too close to the mirror or to Nyquist for a clean edge: a narrow
  // transition still (the filter grows long), the rest leaks a little.
  stop = std::max(stop, pass * 1.1);
  plan.PassHz = pass;
  plan.StopHz = std::min(stop, nyquist);
  if (plan.StopHz <= plan.PassHz) plan.PassHz = plan.StopHz / 1.1;
  return plan;
}

}  // namespace coherent
