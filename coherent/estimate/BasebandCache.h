#pragma once
// TBasebandCache: a recording's baseband at the estimation rate, never made
// whole: the searches read a bounded number of stretches of it (spectrum
// segments, the fine line pass's 2^18 samples), so each block of
// kBlock samples is converted the first time anything reads it and kept
// for the next read. At 2400 Bd and 8000 Hz the whole baseband would be
// 14.4 million complex samples (115 MB); the searches touch about a
// million.

#include <cstddef>
#include <span>
#include <vector>

#include "coherent/estimate/BasebandConverter.h"
#include "coherent/common/PowerSpectrum.h"

namespace coherent {

class TBasebandCache {
 public:
  // recording and converter must outlive this; the converter must suit the
  // recording (its kind and rate).
  TBasebandCache(const TRecording& recording, const TBasebandConverter& converter);

  // Samples of the whole baseband (what TBasebandConverter::Convert makes).
  std::size_t Size() const noexcept { return Size_; }
  double Rate() const noexcept { return Rate_; }

  // out[j] = z[at + j]; z is zero outside [0, Size()).
  void Read(std::ptrdiff_t at, std::span<TSample> out);

  // The samples from `first` on as a source for spectra and line searches.
  TComplexSource SourceFrom(std::size_t first);

 private:
  static constexpr std::size_t kBlock = 4096;  // samples converted at once

  const TRecording& Recording_;
  const TBasebandConverter& Converter_;
  TBasebandConverter::TWorkspace Workspace_;  // for the blocks' conversions
  std::size_t Size_;                // samples of the whole baseband
  double Rate_;                     // its sample rate, Hz
  std::vector<std::vector<TSample>> Blocks_;  // kBlock samples each, empty until first read
};

}  // namespace coherent
