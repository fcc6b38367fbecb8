/*
 * Wraps one libsoxr stream, created in the constructor and freed in the destructor. Process and
 * Flush both go through Run, which collects the output in Out_, so each span they return is
 * overwritten by later calls. Flush marks the end of the stream, so it belongs after the last
 * Process.
 */
#include "TResampler.h"

#include <soxr.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// A complex<float> is two adjacent floats, so 8 / 4 gives two interleaved channels.
template <typename T>
constexpr unsigned kChannels = sizeof(T) / sizeof(float);

}  // namespace

template <typename T>
TResampler<T>::TResampler(double inRate, double outRate) : Soxr_(nullptr), Ratio_(outRate / inRate) {
  if (!(inRate > 0.0 && outRate > 0.0 && std::isfinite(inRate) && std::isfinite(outRate)))
    throw std::invalid_argument("resampling rates must be positive and finite");
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  Soxr_ = soxr_create(inRate, outRate, kChannels<T>, &error, &io, &quality, &runtime);
  if (error) throw std::runtime_error(std::string("libsoxr: ") + error);
}

template <typename T>
TResampler<T>::~TResampler() {
  soxr_delete(Soxr_);
}

template <typename T>
std::span<const T> TResampler<T>::Run(const T* in, std::size_t count) {
  // Room for what this input makes plus what the filter may still hold; when
  // libsoxr fills it anyway, grow and go on.
  std::size_t used = 0;
  // For 1000 samples from 48000 to 12000 Hz this is 250 + 1024 = 1274.
  std::size_t room = static_cast<std::size_t>(std::ceil(static_cast<double>(count) * Ratio_)) + 1024;
  for (;;) {
    if (Out_.size() < used + room) Out_.resize(used + room);
    std::size_t taken = 0, made = 0;
    const soxr_error_t error = soxr_process(Soxr_, in, count, &taken, Out_.data() + used, Out_.size() - used, &made);
    if (error) throw std::runtime_error(std::string("libsoxr: ") + error);
    used += made;
    // Flush passes null, which must stay null: it is libsoxr's sign for the end of input.
    if (in) in += taken;
    count -= taken;
    // A completely filled buffer may mean that more output is waiting, so the loop ends only with
    // space left over.
    if (count == 0 && used < Out_.size()) break;
    room = Out_.size();
  }
  return {Out_.data(), used};
}

template <typename T>
std::span<const T> TResampler<T>::Process(std::span<const T> in) {
  if (in.empty()) return {};  // an empty input would tell libsoxr the stream has ended
  return Run(in.data(), in.size());
}

template <typename T>
std::span<const T> TResampler<T>::Flush() {
  return Run(nullptr, 0);
}

template class TResampler<float>;
template class TResampler<std::complex<float>>;
