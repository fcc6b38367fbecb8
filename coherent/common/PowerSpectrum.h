#pragma once
// TPowerSpectrum: the averaged power spectrum (Welch's method) of a real or
// complex series, as a density in power per hertz, so that the sum of
// Density[k] * BinHz over the bins is the series' mean power.
//
// Each segment of FftSize samples is weighted by a periodic Hann window,
//   w[n] = 1/2 - 1/2 cos(2 pi n / N),
// segments overlap by half, and their squared magnitudes are averaged:
//   complex:  D[k] = mean |X_k|^2 / (Fs sum w^2),  k from -N/2 to N/2-1
//   real:     D[k] = 2 mean |X_k|^2 / (Fs sum w^2), k from 0 to N/2
//             (the end bins 0 and N/2 not doubled)
// A long series is sampled rather than read whole: at most MaxSegments
// segments, spread evenly from its start to its end, which bounds the cost
// while still seeing every part of the recording.

#include <complex>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace coherent {

// Segments overlap by half: the next starts this fraction of a segment on.
inline constexpr std::size_t kSegmentHopDivisor = 2;  // hop = FftSize / 2
// Half-overlapped Hann segments are slightly correlated (about 6 %): K of
// them average like K / kOverlapCorrelation independent ones.
inline constexpr double kOverlapCorrelation = 1.06;

struct TPowerSpectrum {
  std::vector<double> Density;      // power per hertz, bins in rising frequency
  double FirstHz = 0.0;             // frequency of Density[0]: 0 (real) or -Fs/2 (complex)
  double BinHz = 0.0;               // Fs / FftSize
  std::size_t Segments = 0;         // segments averaged

  double FrequencyOf(double bin) const noexcept { return FirstHz + bin * BinHz; }
  // Nearest bin to a frequency, clamped to the spectrum.
  std::size_t BinOf(double hz) const noexcept;
};

// Fill `out` with the series' samples first .. first + out.size() - 1.
using TRealSource = std::function<void(std::size_t first, std::span<float> out)>;
using TComplexSource = std::function<void(std::size_t first, std::span<std::complex<float>> out)>;

// Throws std::invalid_argument unless fftSize is an even number >= 4 no
// longer than the series, and maxSegments >= 1.
TPowerSpectrum RealPowerSpectrum(const TRealSource& source, std::size_t length, double rate,
                                 std::size_t fftSize, std::size_t maxSegments);
TPowerSpectrum ComplexPowerSpectrum(const TComplexSource& source, std::size_t length, double rate,
                                    std::size_t fftSize, std::size_t maxSegments);

// The same for a series held in memory.
TPowerSpectrum RealPowerSpectrum(std::span<const float> x, double rate, std::size_t fftSize, std::size_t maxSegments);
TPowerSpectrum ComplexPowerSpectrum(std::span<const std::complex<float>> x, double rate, std::size_t fftSize,
                                    std::size_t maxSegments);

// Where the segments of a spectrum start: every half segment, or at most
// maxSegments of them spread evenly over the series.
std::vector<std::size_t> SegmentStarts(std::size_t length, std::size_t fftSize, std::size_t maxSegments);

// The largest power of two no larger than n (n >= 1), and the smallest no smaller.
std::size_t PowerOfTwoBelow(std::size_t n) noexcept;
std::size_t PowerOfTwoAbove(std::size_t n) noexcept;

}  // namespace coherent
