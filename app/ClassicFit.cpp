/*
 * Derives the receive band and the tracking choice from the signal's parameters and the carrier
 * loop's own gains.
 */
#include "ClassicFit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "TCarrierLoop.h"

double SlowestTrackedRate(double sampleRate) noexcept {
  return TCarrierLoop::LoopGain * TCarrierLoop::LoopKp * std::numbers::pi * sampleRate / MaxLoopTurn;
}

TClassicFit FitClassic(double carrierHz, double symbolRate, double sampleRate) noexcept {
  // The band is centred, so the nearer edge limits it: 3700 Hz at 8000 leaves 600.
  const double room = 2.0 * std::min(carrierHz, sampleRate / 2.0 - carrierHz);
  const double band = std::max(1.0, std::floor(std::min(2.0 * symbolRate, room)));
  return TClassicFit{band, symbolRate >= SlowestTrackedRate(sampleRate)};
}
