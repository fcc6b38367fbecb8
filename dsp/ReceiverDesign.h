#pragma once
// The receiver's design constants, named once: the demodulation run builds
// its chain from these, and the chain benchmark builds the same chain, so
// the benchmark can never time a different receiver.

#include <cstdint>

namespace ReceiverDesign {

// Gain control: the analytic pair is held at this magnitude.
inline constexpr double AgcLevel = 100.0;
// Local carrier: peak of both quadrature outputs.
inline constexpr double CarrierAmplitude = 100.0;

// Band-pass receive filter around the carrier (a TFIRFilter of kind 2).
inline constexpr std::int32_t BandPassKind = 2;
inline constexpr double BandPassTransitionPercent = 10.0;  // transition band, per cent of the pass band
inline constexpr std::int32_t BandPassTaps = 30;

// Low-pass filters of the mixed in-phase and quadrature channels, peaking
// at the symbol rate.
inline constexpr std::uint8_t LowPassSections = 2;
inline constexpr double LowPassQuality = 0.8;
inline constexpr double LowPassGain = 0.8;  // DC gain of each section

// Narrow band-pass that picks the symbol-rate tone out of the envelope.
inline constexpr std::uint8_t EnvelopeSections = 2;
inline constexpr double EnvelopeWidthHz = 20.0;  // the cascade's -3 dB width
inline constexpr double EnvelopeGain = 0.8;      // output factor of each section

// Symbol clock loop.
inline constexpr double ClockIntegralGain = 0.0005;
inline constexpr double ClockProportionalGain = 0.5;

}  // namespace ReceiverDesign
