#pragma once
// Test signals for the receivers: random PSK symbols on a carrier, with
// optional white Gaussian noise, as a sound card or a radio would record them.
//
//   s(t) = A Re{ b(t) exp(j (2 pi (fc + df) t / Fs + phi0)) } + w(t)
//   b(t) = sum over symbols k of  p(t - c_k) exp(j 2 pi d_k / M)
//
// t is the sample index and Fs the sample rate. Symbol k carries code d_k
// (angle 2 pi d_k / M, counter-clockwise) and is centred at
//   c_k = L + (tau + k + 1/2) Fs / Rs'    samples,   Rs' = Rs (1 + ppm 1e-6),
// where L is the leading silence in samples, tau the timing offset (a
// fraction of a symbol: the first symbol boundary comes that late) and ppm
// the symbol clock's error against the sample clock. Fs / Rs' need not be an
// integer. The signal section holds SampleCount samples after the leading
// silence; symbols are those that start inside it (the last maybe partial),
// and b(t) is zero outside it. Leading and trailing silence carry the noise.
//
// Pulses p:
//   Rect              1 over the symbol (constant phase, jumps at the
//                     boundaries); then s(t) = A cos(2 pi (fc + df) t / Fs +
//                     phi0 + 2 pi d_k / M), exactly the original generator.
//   RootRaisedCosine  root-raised-cosine with the given roll-off, truncated
//                     to 16 symbols either side and scaled to unit energy per
//                     symbol (see TRrcPulse.h), so the mean power of the
//                     active signal is A^2/2 as with rectangular pulses.
//   Psk31             PSK31's raised cosine two symbols long (TCosinePulse.h):
//                     steady carrier between equal symbols, a cosine-shaped
//                     pass through zero at a change; unit energy per symbol.
//
// The symbols are random, or the settings' Digits in order.
//
// Complex output (Iq): z(t) = A b(t) exp(j (2 pi (fc + df) t / Fs + phi0))
// + w(t), complex baseband with the carrier fc + df as an offset from the
// centre (it may be negative); mean power A^2.
//
// Noise, from Es/N0:
//   Es = (mean power of the noiseless real signal, A^2/2) (Fs / Rs')
//   real output:    w white Gaussian, variance sigma^2 = N0 / 2 per sample,
//                   sigma^2 = A^2 Fs / (4 Rs' 10^(EsN0/10))
//   complex output: Es = A^2 Fs / Rs' (the mean power A^2 of z), and N0 =
//                   2 sigma^2, the complex noise's variance per sample, so
//                   each of I and Q has variance
//                   sigma^2 = A^2 Fs / (2 Rs' 10^(EsN0/10))
// The two definitions agree: mixing the real signal down to baseband (times
// 2 exp(-j...)) gives z and complex noise of that variance.
//
// The symbols and the noise come from two std::mt19937_64 streams derived
// from the seed, so the same seed gives the same digits with or without
// noise, with either pulse, and the noise of sample t does not depend on the
// other settings (I and Q take two deviates per sample).

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "TChannelSettings.h"
#include "TPskSettings.h"
#include "WavFile.h"

// The 16-bit recording of the original generator.
struct TPskSignal {
  std::vector<std::int16_t> Samples;  // every sample of the recording, silence included
  std::string Digits;  // '0' + d_k for every symbol, in order
};

// Samples without quantisation, for other code and tests.
struct TPskWave {
  std::vector<float> Real;                   // the pass-band recording (not Iq)
  std::vector<std::complex<float>> Complex;  // the baseband recording (Iq)
  std::string Digits;                        // '0' + d_k for every symbol, in order
  std::vector<double> SymbolCentres;         // c_k, samples from the first, for every symbol
  double NoiseSigma = 0.0;                   // sigma per real sample, or per component with Iq; 0 without noise
};

// Makes the 16-bit recording: every sample rounded by RoundToPcm16. Throws
// as CheckPskSettings does, and for Iq (use GeneratePskWave).
TPskSignal GeneratePsk(const TPskSettings& settings);

// Makes the recording without quantisation. Throws as CheckPskSettings does.
TPskWave GeneratePskWave(const TPskSettings& settings);
// The same through a radio channel (TChannelSource.h; SymbolCentres are
// the first path's). Throws as CheckChannelSettings does too.
TPskWave GeneratePskWave(const TPskSettings& settings, const TChannelSettings& channel);
