#pragma once
// The test signal of PskGenerator.h made block by block, so a recording of
// any length needs memory for one block, not for its whole length.
//
// Each call to Next fills the next samples of the recording (real pass band,
// or complex baseband when the settings ask for Iq) and appends the digit of
// every symbol it brought in. With rectangular pulses a symbol comes in at
// its first sample; with root-raised-cosine pulses up to 16 symbols early,
// because their pulses start before their boundaries. Either way the digits
// come in order and, once the recording is done, are the same for both.

#include <complex>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "TPskSettings.h"
#include "TNormalSource.h"
#include "TCosinePulse.h"
#include "TRrcPulse.h"

class TPskSource {
 public:
  // Throws std::invalid_argument as CheckPskSettings does.
  explicit TPskSource(const TPskSettings& settings);

  std::int64_t TotalSamples() const noexcept { return Total_; }
  std::int64_t Position() const noexcept { return Time_; }        // samples made so far
  std::int64_t SymbolCount() const noexcept { return Symbols_; }  // symbols in the recording
  double NoiseSigma() const noexcept { return Sigma_; }           // per sample, or per component with Iq
  bool Complex() const noexcept { return Settings_.Iq; }

  // c_k: the sample position of symbol k's centre.
  double SymbolCentre(std::int64_t k) const noexcept;

  // Fill out with the next samples (fewer only at the end of the recording)
  // and append the new digits; return how many samples were made. The real
  // form needs a real recording, the complex form an Iq one
  // (std::logic_error otherwise).
  std::size_t Next(std::span<double> out, std::string& digits);
  std::size_t Next(std::span<std::complex<double>> out, std::string& digits);

 private:
  // The noiseless baseband b(t) of the signal section at u symbols from the
  // section's start (less the timing offset), bringing in symbols as needed.
  std::complex<double> ShapedBaseband(double u, std::string& digits);
  // The next symbol's code, appended to digits.
  int NewSymbol(std::string& digits);
  // The carrier's angle at sample t, radians, without phi0: only the
  // fraction of the cycle count matters, which keeps the argument small.
  double CarrierAngle(std::int64_t t) const noexcept;

  TPskSettings Settings_;
  std::int64_t Lead_ = 0;           // samples of leading silence
  std::int64_t Total_ = 0;          // samples in the recording
  std::int64_t Symbols_ = 0;        // symbols in the signal section
  double SymbolsPerSample_ = 0.0;   // Rs' / Fs
  double CyclesPerSample_ = 0.0;    // (fc + df) / Fs
  double Phi0_ = 0.0;               // initial carrier phase, radians
  double Sigma_ = 0.0;              // noise deviation, 0 for none
  std::mt19937_64 SymbolEngine_;
  TNormalSource Noise_;
  std::int64_t Time_ = 0;           // the next sample's index
  // Rectangular pulses: the current symbol.
  std::int64_t Symbol_ = -1;        // index of the symbol whose phase is current
  double SymbolPhase_ = 0.0;        // phi0 + 2 pi d / M of that symbol, radians
  // Root-raised-cosine pulses: the symbols within the pulse's span.
  std::unique_ptr<TRrcPulse> Pulse_;
  std::unique_ptr<TCosinePulse> Cosine_;  // PSK31's pulse instead
  std::vector<std::complex<double>> Ring_;  // exp(j 2 pi d_k / M) at k mod 64 and again 64 later
  std::int64_t Made_ = 0;           // symbols brought in so far
};
