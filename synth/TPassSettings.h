#pragma once
// A satellite pass as a receiving station records it: the PSK signal of
// PskGenerator.h sent in bursts with gaps of receiver noise between them,
// its carrier moved by Doppler and by the station's retuning, and the
// whole recording through the receiver's audio filter.
//
// Carrier frequency at time tau (seconds from the recording's start, T its
// length, Tm = T / 2):
//   f(tau) = fc + df + D(tau) + (tau >= S ? H : 0)
//   ramp:    D = r (tau - Tm)                           (r = DopplerRate)
//   S-curve: D = P sign(r) x / sqrt(1 + x^2),  x = (tau - Tm) / W,  W = P / |r|
//            (P = PassDopplerHz; the slope at the middle is r; without a
//            rate r = -4 P / T, the curve then reaching 0.89 P at the ends)
// and the phase is its integral, so the carrier runs on without a jump
// through the gaps; each burst adds its own phase on top (a transmitter
// that keys up again), and its own timing (a symbol clock that starts
// anew; the clock's rate, ppm, is the sender's and stays).
//
// Bursts: Bursts transmissions, each of the signal section's length (or of
// its given digits), Gap seconds apart (drawn uniformly from the range),
// between the leading and trailing silence. Burst 0 takes --timing and
// --phase; the others draw both. A burst's level is its amplitude over
// the signal's, dB (Es/N0 is that of a 0 dB burst).
//
// Passband: a receiver's filter on the recording, signal and noise, from
// LowHz to HighHz: a Butterworth high-pass and low-pass of order 6 each,
// with the group delay such filters have (real recordings only).

#include <cstdint>
#include <string>
#include <vector>

struct TPassSettings {
  int Bursts = 1;                     // transmissions, 1..1000
  double GapMinSeconds = 0.0;         // gap between bursts, drawn from [min, max], seconds
  double GapMaxSeconds = 0.0;
  double DopplerRate = 0.0;           // r, Hz per second
  double PassDopplerHz = 0.0;         // P, > 0 for the S-curve
  double StepHz = 0.0;                // H, Hz
  double StepAtSeconds = 0.0;         // S, seconds from the recording's start
  double PassbandLowHz = 0.0;         // 0 and 0: no filter
  double PassbandHighHz = 0.0;
  std::vector<std::string> BurstDigits;  // per burst, the digits it sends (library callers); empty: random
  std::vector<double> BurstLevelsDb;     // per burst, dB; missing ones 0
  // None of the above: the plain signal, sample for sample.
  bool Plain() const noexcept {
    return Bursts == 1 && GapMinSeconds == 0.0 && GapMaxSeconds == 0.0 && DopplerRate == 0.0 &&
           PassDopplerHz == 0.0 && StepHz == 0.0 && PassbandLowHz == 0.0 && PassbandHighHz == 0.0 &&
           BurstDigits.empty() && BurstLevelsDb.empty();
  }
};
