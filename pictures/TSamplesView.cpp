#include "TSamplesView.h"

void TSamplesView::ReadReal(std::size_t first, std::span<float> out) const noexcept {
  if (!Real.empty()) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = Real[first + i];
    return;
  }
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(Short[first + i]) * (1.0f / 32768.0f);
}
