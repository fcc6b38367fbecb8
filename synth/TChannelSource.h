#pragma once
// The test signal of PskGenerator.h sent through a radio channel
// (TChannelSettings.h): made at complex baseband without noise by a
// TPskSource, passed through the two paths, then taken to the pass band
// (the real part) or kept complex, and the noise added last, at the level
// Es/N0 sets for the signal sent, which the channel's mean power keeps.
// Block by block, with TPskSource's interface; the digits and the first
// path's symbol centres are those of the signal without the channel, and the
// noise is the same too (the same stream of the seed).

#include <complex>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "TChannelSettings.h"
#include "TMultipathChannel.h"
#include "TNormalSource.h"
#include "TPskSettings.h"
#include "TPskSource.h"

class TChannelSource {
 public:
  // Throws std::invalid_argument as CheckPskSettings and CheckChannelSettings do.
  TChannelSource(const TPskSettings& signal, const TChannelSettings& channel);

  std::int64_t TotalSamples() const noexcept { return Inner_.TotalSamples(); }
  std::int64_t SymbolCount() const noexcept { return Inner_.SymbolCount(); }
  double SymbolCentre(std::int64_t k) const noexcept { return Inner_.SymbolCentre(k); }
  double NoiseSigma() const noexcept { return Sigma_; }
  bool Complex() const noexcept { return Iq_; }
  const TMultipathChannel& Channel() const noexcept { return Channel_; }

  // As TPskSource::Next.
  std::size_t Next(std::span<double> out, std::string& digits);
  std::size_t Next(std::span<std::complex<double>> out, std::string& digits);

 private:
  // The channel's output at the next sample, without noise.
  std::complex<double> NextClean(std::string& digits);

  bool Iq_;
  TPskSource Inner_;                          // the signal sent, complex, without noise
  TMultipathChannel Channel_;
  TNormalSource Noise_;
  double Sigma_ = 0.0;                        // per sample, or per component with Iq
  std::vector<std::complex<double>> Block_;   // the signal sent, made ahead
  std::size_t Used_ = 0, Filled_ = 0;         // Block_[Used_, Filled_) not yet through the channel
  std::int64_t Time_ = 0;                     // the next output sample
  std::string Pending_;                       // digits made while filling the channel, not yet handed out
};

// Re E[x(t) x*(t - d)] / E|x|^2 for the signal's complex form x with random
// symbols: the pulse's autocorrelation at the delay (d Rs' / Fs symbols)
// times the cosine of the carrier's turn over the delay.
double SignalOverlap(const TPskSettings& signal, double delaySamples);
