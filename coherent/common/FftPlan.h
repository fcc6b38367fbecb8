#pragma once
// TFftPlan: one forward FFTW transform of a fixed size (single precision)
// with its own aligned input and output arrays.
//
//   real input:    X[k] = sum_{n=0..N-1} x[n] e^{-2 pi i k n / N},  k = 0 .. N/2
//   complex input: X[k] likewise,                                     k = 0 .. N-1
//
// FFTW's planner is not thread-safe while executing a plan is, and the
// receiver may run on several recordings at once: every plan is made and
// destroyed under one process-wide lock, and each object is used by one
// thread at a time.

#include <complex>
#include <cstddef>

namespace coherent {

class TFftPlan {
 public:
  enum class TInput { Real, Complex };

  // Throws std::invalid_argument for a size below 2.
  TFftPlan(std::size_t size, TInput input);
  ~TFftPlan();
  TFftPlan(const TFftPlan&) = delete;
  TFftPlan& operator=(const TFftPlan&) = delete;

  std::size_t Size() const noexcept { return Size_; }
  std::size_t OutSize() const noexcept { return Input_ == TInput::Real ? Size_ / 2 + 1 : Size_; }
  float* RealIn() noexcept { return RealIn_; }                       // Size() values, real plans only
  std::complex<float>* ComplexIn() noexcept { return ComplexIn_; }   // Size() values, complex plans only
  const std::complex<float>* Out() const noexcept { return Out_; }   // OutSize() values

  void Execute() noexcept;

 private:
  std::size_t Size_;                        // transform length N
  TInput Input_;                            // real (r2c) or complex (c2c)
  float* RealIn_ = nullptr;                 // fftwf_malloc'd, real plans
  std::complex<float>* ComplexIn_ = nullptr;  // fftwf_malloc'd, complex plans
  std::complex<float>* Out_ = nullptr;      // fftwf_malloc'd
  void* Plan_ = nullptr;                    // fftwf_plan
};

}  // namespace coherent
