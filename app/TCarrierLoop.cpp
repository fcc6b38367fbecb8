/*
 * Fixes the clock lock threshold at construction: 200 Bd at 8000 Hz gives 0.005.
 */
#include "TCarrierLoop.h"

TCarrierLoop::TCarrierLoop(double symbolRate, std::int32_t sampleRate) noexcept
    : ClockThreshold_(symbolRate / 5 / static_cast<double>(sampleRate)) {}
