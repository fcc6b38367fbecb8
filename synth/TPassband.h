#pragma once
// A receiver's audio filter: Butterworth high-pass at LowHz and low-pass at
// HighHz, order 6 each (liquid-dsp's designs, run as second-order
// sections), with the group delay such filters have near their edges.
// Sample by sample; the state starts at rest.

#include <memory>

class TPassband {
 public:
  // 0 < lowHz < highHz < sampleRate / 2; throws std::invalid_argument otherwise.
  TPassband(double lowHz, double highHz, double sampleRate);
  ~TPassband();
  TPassband(const TPassband&) = delete;
  TPassband& operator=(const TPassband&) = delete;

  double Filter(double x) noexcept;

 private:
  struct TFilters;
  std::unique_ptr<TFilters> Filters_;
};
