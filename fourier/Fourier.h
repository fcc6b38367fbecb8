#pragma once
// Spectrum analysis: complex values, analysis windows and a table-driven
// radix-2 decimation-in-frequency FFT of one fixed length set up once.
//
// The transform's tables are state of this unit, shared by its callers and
// set up by InitFFT; only one transform runs at a time.

#include <cstdint>
#include <vector>

#include "TComplex.h"

namespace Fourier {

extern std::int32_t FFTSize;           // transform length N (also the run's block length)
extern std::uint8_t FFTOrder;          // log2 N: the number of stages
extern std::vector<double> WinTable;   // window weights, FFTSize entries

// Fills WinTable[0 .. FFTSize-1] with window type 0 rectangular, 1 triangular,
// 2 Hann, 3 Hamming, 4 Blackman-Nuttall; any other code writes nothing.
void MakeWindow(std::uint8_t winType);

// Sets up the transform of length n with the window winType. Throws
// std::invalid_argument, leaving everything as it was, unless n is a power of
// two from 2 to 65536.
void InitFFT(std::int32_t n, int winType);
// In place, natural order: A[k] = 1/N * sum x[n] e^(+j 2 pi n k / N).
// Before any InitFFT (or after DoneFFT) it leaves A unchanged.
void FFT(TArrComplex& a);
// Elements 0 .. FFTSize-1 become (magnitude, phase).
void ToPolar(TComplex* a);
inline void ToPolar(TArrComplex& a) { ToPolar(a.data()); }
// The low FFTOrder bits of i in reverse order.
std::uint16_t BitReverse(std::uint16_t i) noexcept;
// Releases the bit-reversal, pair and twiddle tables.
void DoneFFT();

}  // namespace Fourier
