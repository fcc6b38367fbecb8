#pragma once
// A pass (TPassSettings.h) made block by block like TPskSource, whose
// interface it shares: with plain pass settings it is that source, sample
// for sample; otherwise each burst is a TPskSource of its own at complex
// baseband, put on the swept carrier here, with the noise and the
// receiver's filter over the whole recording.

#include <complex>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "TPassSettings.h"
#include "TPskSettings.h"
#include "TCarrierSweep.h"
#include "TNormalSource.h"
#include "TPassband.h"
#include "TPskSource.h"

class TPassSource {
 public:
  // Throws std::invalid_argument as CheckPskSettings and CheckPassSettings do.
  TPassSource(const TPskSettings& signal, const TPassSettings& pass);

  std::int64_t TotalSamples() const noexcept { return Total_; }

  // One burst as placed: its first sample, length and parameters.
  struct TBurst {
    std::int64_t Start = 0;         // samples from the recording's start
    std::int64_t Samples = 0;       // its section's length
    double PhaseRad = 0.0;          // its carrier phase on top of the swept carrier's
    double TimingOffset = 0.0;      // its first symbol boundary, fraction of a symbol
    double LevelDb = 0.0;
  };
  const std::vector<TBurst>& Bursts() const noexcept { return Bursts_; }
  const TCarrierSweep& Sweep() const noexcept { return Sweep_; }

  // As TPskSource::Next: the next samples and the new digits (the bursts'
  // digits in turn, joined).
  std::size_t Next(std::span<double> out, std::string& digits);
  std::size_t Next(std::span<std::complex<double>> out, std::string& digits);

 private:
  template <class T>
  std::size_t Make(std::span<T> out, std::string& digits);

  TPskSettings Signal_;
  TPassSettings Pass_;
  std::unique_ptr<TPskSource> Plain_;        // plain settings: the signal itself
  std::vector<TBurst> Bursts_;
  std::int64_t Total_ = 0;
  TCarrierSweep Sweep_;
  std::optional<TPassband> Passband_;
  TNormalSource Noise_;
  double Sigma_ = 0.0;                       // per sample, or per component with Iq
  std::size_t Current_ = 0;                  // the burst now sent or next
  std::unique_ptr<TPskSource> Burst_;        // its source, once it began
  std::int64_t Time_ = 0;                    // the next sample
  std::vector<std::complex<double>> Block_;  // the burst's baseband for one call
};

// Throws std::invalid_argument naming what is allowed for a burst count
// outside 1..1000, a negative or reversed gap range, a sweep rate beyond
// +-10000 Hz/s, a negative S-curve peak, a step outside the recording's
// reach, a passband with Iq or outside (0, Fs / 2), or given digits beyond
// the phases.
void CheckPassSettings(const TPskSettings& signal, const TPassSettings& pass);
