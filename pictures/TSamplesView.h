#pragma once
// A recording's samples as the pictures read them, in whichever form the
// receiver held them: floats (the coherent receiver's real recording),
// complex floats (its I/Q) or 16-bit integers (the classic receiver's).
// Exactly one span is set; the samples must outlive the view.

#include <complex>
#include <cstdint>
#include <span>

#include "coherent/CoherentTypes.h"

struct TSamplesView {
  double SampleRate = 8000.0;               // Hz
  std::span<const float> Real;
  std::span<const std::complex<float>> Iq;
  std::span<const std::int16_t> Short;      // read as value / 32768

  bool Complex() const noexcept { return !Iq.empty(); }
  std::size_t Size() const noexcept { return Complex() ? Iq.size() : !Real.empty() ? Real.size() : Short.size(); }
  double Seconds() const noexcept { return static_cast<double>(Size()) / SampleRate; }
  // Samples first .. first + out.size() - 1 of a real recording.
  void ReadReal(std::size_t first, std::span<float> out) const noexcept;

  // The coherent receiver's recording, real or I/Q.
  static TSamplesView Of(const coherent::TRecording& recording) noexcept;
  // The classic receiver's 16-bit samples: the first count of them (at most all).
  static TSamplesView Of(std::span<const std::int16_t> samples, std::int64_t count, double rate) noexcept;
};
