/*
 * Wraps one fixed-size FFTW transform together with the buffers it reads and writes. The
 * constructor allocates the output and one input, real or complex, and plans on exactly those
 * arrays, so callers fill the input, call Execute and read the output in place. Planning and
 * destruction share one mutex; execution takes none.
 */
#include "coherent/common/FftPlan.h"

#include <fftw3.h>

#include <mutex>
#include <new>
#include <stdexcept>

namespace coherent {

namespace {

std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

template <class T>
T* Allocate(std::size_t count) {
  void* p = fftwf_malloc(sizeof(T) * count);
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<T*>(p);
}

}  // namespace

TFftPlan::TFftPlan(std::size_t size, TInput input) : Size_(size), Input_(input) {
  if (size < 2) throw std::invalid_argument("FFT size must be at least 2");
  const int n = static_cast<int>(size);
  std::lock_guard<std::mutex> guard(PlannerLock());
  // OutSize() already works here because the initialiser list has set Size_ and Input_: size 8
  // gives 5 values for real input, 8 for complex.
  Out_ = Allocate<std::complex<float>>(OutSize());
  auto* out = reinterpret_cast<fftwf_complex*>(Out_);
  // FFTW_ESTIMATE: no timing runs, so the plan (and every result) is the
  // same on every run; the sizes here are powers of two, which it handles well.
  if (input == TInput::Real) {
    RealIn_ = Allocate<float>(size);
    Plan_ = fftwf_plan_dft_r2c_1d(n, RealIn_, out, FFTW_ESTIMATE);
  } else {
    ComplexIn_ = Allocate<std::complex<float>>(size);
    Plan_ = fftwf_plan_dft_1d(n, reinterpret_cast<fftwf_complex*>(ComplexIn_), out, FFTW_FORWARD, FFTW_ESTIMATE);
  }
  // A constructor that throws never reaches the destructor, so the arrays must be released here.
  if (Plan_ == nullptr) {
    fftwf_free(RealIn_);
    fftwf_free(ComplexIn_);
    fftwf_free(Out_);
    throw std::runtime_error("FFTW could not plan a transform");
  }
}

TFftPlan::~TFftPlan() {
  std::lock_guard<std::mutex> guard(PlannerLock());
  fftwf_destroy_plan(static_cast<fftwf_plan>(Plan_));
  fftwf_free(RealIn_);
  fftwf_free(ComplexIn_);
  fftwf_free(Out_);
}

void TFftPlan::Execute() noexcept { fftwf_execute(static_cast<fftwf_plan>(Plan_)); }

}  // namespace coherent
