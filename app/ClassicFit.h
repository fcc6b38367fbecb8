#pragma once
// What the classic receiver needs beyond the carrier, the rate and the
// phases to decode a signal whose parameters are known (found by the
// estimate): the receive filter's band and whether to track the carrier.
//
// Band. The receive filter passes carrier ± band / 2. The design pairs its
// 200 Bd with 400 Hz: the main lobe of a rectangular pulse's spectrum,
// carrier ± the symbol rate. Twice the rate keeps that pairing at every
// rate; on 20 dB QPSK at 8000 Hz with carrier tracking it decoded without
// error from 175 to 1000 Bd (rectangular pulses) and 250 to 1000 Bd
// (root-raised-cosine), where 400 Hz gives a symbol error rate of 0.5 at
// 1000 Bd. Where the band would cross 0 Hz or half the sample rate it is
// narrowed to fit, and it is at least 1 Hz.
//
// Tracking. At each symbol the carrier loop's proportional step turns the
// local carrier, over the symbol's fs / R samples, by
//   G = LoopGain * LoopKp * pi * fs / R
// radians per radian of phase error (FreqCorr is in half-turns per sample).
// From G = 2 on, each correction overshoots the error by more than the
// error itself and the loop runs away (at 8000 Hz below 151 Bd); tracking
// is proposed while G is at most MaxLoopTurn (172 Bd and up at 8000 Hz;
// 1.51 at the design's 200 Bd). Without it the carrier phase is never
// followed, so a slightly wrong carrier turns the points round.

inline constexpr double MaxLoopTurn = 1.75;  // largest proposed loop turn per symbol, radians per radian of error

struct TClassicFit {
  double BandHz;  // receive filter band, whole hertz
  bool Tracking;  // carrier tracking ("АПЧ")
};

// For a carrier at carrierHz (0 < carrierHz < sampleRate / 2) and a symbol
// rate above 0.
TClassicFit FitClassic(double carrierHz, double symbolRate, double sampleRate) noexcept;

// The slowest symbol rate for which FitClassic proposes tracking.
double SlowestTrackedRate(double sampleRate) noexcept;
