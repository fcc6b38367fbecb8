#pragma once
// The unit Fourier keeps its tables as shared state. Tests that depend on
// where that state starts put it back to program start first, so they do not
// depend on which test ran before them in the same process.

#include "fourier/FFTTables.h"
#include "fourier/Fourier.h"

inline void ResetFourierUnit() {
  Fourier::FFTSize = 0;
  Fourier::FFTOrder = 0;
  Fourier::WinTable.clear();
  Fourier::BitRevTable.clear();
  Fourier::PairTable.clear();
  Fourier::TwiddleTable.clear();
  Fourier::StageLayoutTable.clear();
  Fourier::WorkArray.clear();
}
