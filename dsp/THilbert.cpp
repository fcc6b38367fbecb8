#include "THilbert.h"

#include <cstring>

#include "FirKernel.h"

THilbert::THilbert() : Count_(kTaps), Buffer_(kTaps + 1), Line_(static_cast<std::size_t>(kTaps - 1 + kChunk), 0.0) {
  // Output i of a chunk has its newest sample at Line_[kTaps - 1 + i]; term k reads k samples back.
  for (std::int32_t k = 0; k < kTaps; ++k) Offsets_[k] = kTaps - 1 - k;
}

void THilbert::ProcessBlock(const double* x, double* I, double* Q, std::int32_t n) noexcept {
  const std::int32_t hist = Count_ - 1;  // Q reaches back 34 samples
  const std::int32_t delay = Count_ / 2; // I is 17 samples late
  double* line = Line_.data();
  for (std::int32_t done = 0; done < n;) {
    const std::int32_t m = n - done < kChunk ? n - done : kChunk;
    // line = the hist samples before this chunk, then the chunk, in time order.
    Buffer_.CopyLatest(line, hist);
    std::memcpy(line + hist, x + done, sizeof(double) * static_cast<std::size_t>(m));
    Buffer_.PutBlock(x + done, m);
    FirKernel::Sum(line, Offsets_, HilbertTable, Count_, Q + done, m);
    std::memcpy(I + done, line + hist - delay, sizeof(double) * static_cast<std::size_t>(m));
    done += m;
  }
}
