#pragma once
// TResampler: a stream of samples at one rate brought to another by libsoxr
// (its high-quality recipe: 20-bit precision, linear phase, pass band to 91%
// of the lower Nyquist frequency), one thread.
//
// Output sample n stands for the input at time n / outRate: libsoxr removes
// its filter's delay, so the output lines up with the input from the first
// sample. The output of a call is what the filter could finish so far; Flush
// gives the rest after the last input. T is float (one real channel) or
// std::complex<float> (I/Q, resampled as two channels).

#include <complex>
#include <span>
#include <vector>

struct soxr;

template <typename T>
class TResampler {
 public:
  // Throws std::invalid_argument for a non-positive or non-finite rate.
  TResampler(double inRate, double outRate);
  ~TResampler();
  TResampler(const TResampler&) = delete;
  TResampler& operator=(const TResampler&) = delete;

  // Takes the next input; returns the output it completed, valid until the
  // next call. Allocates only while the blocks grow.
  std::span<const T> Process(std::span<const T> in);
  // After the last input: the remaining output.
  std::span<const T> Flush();

 private:
  std::span<const T> Run(const T* in, std::size_t count);

  soxr* Soxr_;          // the libsoxr stream
  double Ratio_;        // outRate / inRate
  std::vector<T> Out_;  // output of the latest call
};

extern template class TResampler<float>;
extern template class TResampler<std::complex<float>>;
