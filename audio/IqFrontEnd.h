#pragma once
// The decimating front end: I/Q from a radio (240 kHz to 10 MHz, up to
// MaxIqSampleRate) brought down to a rate the coherent receiver takes
// (at most MaxSampleRate) while it is read, so that a long capture never
// sits in memory at its own rate.
//
// First a survey: the averaged power spectrum of the recording (segments
// spread over the whole file where it can be read at positions, else its
// first stretch) and the band that stands above the noise, searched over
// all of -fs/2..+fs/2 or near a given carrier. The band's centre goes to
// 0 Hz (a mixer whose period is kMixPeriod samples, so its phasors are a
// table, exact and with no drift), then libsoxr's low-pass keeps every
// Decimation-th sample: enough rate for the band's extent and the noise
// beside it, 8 samples per symbol of its width, and at least kMinOutputRate.
// Without a band (noise only) the centre stays at 0 Hz and the widest band
// the receiver takes is kept. The receiver's answers come in the output's
// terms; ToInputTerms gives them back in the recording's: carrier offsets
// anywhere within +-fs/2, sample positions of the recording.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "TResampler.h"
#include "coherent/CoherentTypes.h"

struct TIqFrontEnd {
  double InputRate = 0.0;  // Hz of the recording
  double CenterHz = 0.0;   // the recording's frequency moved to 0 Hz
  int Decimation = 1;      // recording samples per output sample; 1: the recording as it is

  double OutputRate() const noexcept { return InputRate / Decimation; }

  // A caller's nominal carrier in the output's terms (offset from CenterHz).
  coherent::THints ToOutputTerms(coherent::THints hints) const;
  // The receiver's carrier and band edges in the recording's terms; where
  // it found nothing, its words on what it saw say where their 0 Hz lies.
  void ToInputTerms(coherent::TEstimate& estimate) const;
  // The same, and each symbol's position in samples of the recording.
  void ToInputTerms(coherent::TCoherentResult& result) const;
};

// Samples first .. first + out.size() - 1 of the recording, for the survey.
using TIqSurveySource = std::function<void(std::size_t first, std::span<std::complex<float>> out)>;

// The mixer's period, samples: the centre is a multiple of fs / kMixPeriod
// (37 Hz at 2.4 MHz; the receiver's own estimate takes up the rest).
inline constexpr std::size_t kMixPeriod = std::size_t{1} << 16;
// The lowest rate the front end brings a recording down to, Hz.
inline constexpr double kMinOutputRate = 48000.0;

// Chooses the centre and the decimation for a recording of `length`
// samples at inputRate (above MaxSampleRate) from the survey of `source`;
// a nominal carrier in hints is the centre, a nominal symbol rate widens
// the kept band to its widest pulse.
TIqFrontEnd PlanIqFrontEnd(double inputRate, const TIqSurveySource& source, std::size_t length,
                           const coherent::THints& hints);

// Mixes and decimates a stream of blocks as the plan says. Allocates only
// while its blocks grow.
class TIqDecimator {
 public:
  explicit TIqDecimator(const TIqFrontEnd& plan);

  // The output the next input completes; valid until the next call.
  std::span<const std::complex<float>> Process(std::span<const std::complex<float>> in);
  // After the last input: the rest.
  std::span<const std::complex<float>> Flush() { return Resampler_.Flush(); }

 private:
  std::vector<std::complex<float>> Turn_;   // e^{-j 2 pi k n / kMixPeriod}; empty for no shift
  std::size_t Phase_ = 0;                   // index into Turn_ of the next input sample
  std::vector<std::complex<float>> Mixed_;  // the latest block, shifted
  TResampler<std::complex<float>> Resampler_;
};
