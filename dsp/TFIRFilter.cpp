/*
 * Designs symmetric FIR taps in closed form and runs them over blocks. The constructor computes
 * one half of the response and mirrors it about the centre tap, under a floating-point fault
 * watch. FilterBlock lays the ring buffer's history and the new input out in one straight line, so
 * that FirKernel can sum by fixed offsets, and keeps the ring current for the next call.
 */
#include "TFIRFilter.h"

#include <cmath>
#include <cstring>
#include <string>

#include "EMathError.h"
#include "FirKernel.h"
#include "base/Pi.h"

namespace {

// Runs in the initialiser of the first member, so a bad count throws before the arrays are sized
// from it.
std::int32_t CheckedCount(std::int32_t count) {
  if (count < 1) {
    throw std::invalid_argument("TFIRFilter: tap count " + std::to_string(count) +
                                " is outside the allowed range 1..2147483647");
  }
  return count;
}
}  // namespace

TFIRFilter::TFIRFilter(std::int32_t kind, double f1, double f2, double percent, std::int32_t count)
    : Count_(CheckedCount(count)),
      Taps_(static_cast<std::size_t>(count), 0.0),
      Buffer_(count),
      Line_(static_cast<std::size_t>(count) - 1 + kChunk, 0.0),
      Offsets_(static_cast<std::size_t>(count)) {
  // Output i of a chunk: 0 + taps[0]*line[hist+i] + taps[1]*line[i] + ... + taps[hist]*line[i+hist-1].
  Offsets_[0] = count - 1;
  // For 5 taps the offsets are 4, 0, 1, 2, 3: the newest sample first, then the oldest onwards.
  for (std::int32_t k = 1; k < count; ++k) Offsets_[static_cast<std::size_t>(k)] = k - 1;
  // A zero-width transition band divides 0 by 0; the watch turns that into
  // an error instead of NaN taps.
  TMathFaultWatch watch;
  // With 30 taps h is 14, the mirrored pairs reach indices 0 to 28 and tap 29 is left at 0.0.
  const std::int32_t h = (count - 1) / 2;
  const long double F1 = f1, F2 = f2, P = percent;
  const auto tap = [&](std::int32_t i, long double v) { Taps_[static_cast<std::size_t>(i)] = static_cast<double>(v); };
  // Each derived edge and each omega is rounded to double where it is
  // stored; the taps are then evaluated from those doubles.
  switch (kind) {
    case 0: {
      const long double FS = static_cast<double>(F1 * P / 100 + F1);
      // The centre tap is set apart because the formula below would divide by w = 0. It is the
      // area under the response: F1 = 0.2 and 10 per cent give FS = 0.22 and a tap of 0.21.
      tap(h, F1 + (FS - F1) / 2);
      for (std::int32_t k = 1; k <= h; ++k) {
        const long double w = static_cast<double>(k * kTwoPiLong);
        const long double v = (std::cos(w * F1) - std::cos(w * FS)) / (FS - F1) / (w * w);
        tap(h + k, v);
        tap(h - k, v);
      }
      break;
    }
    case 1: {
      const long double FS = static_cast<double>(F1 - (0.5L - F1) * P / 100);
      tap(h, (0.5L - F1) + (F1 - FS) / 2);
      for (std::int32_t k = 1; k <= h; ++k) {
        const long double w = static_cast<double>(k * kTwoPiLong);
        const long double v = (std::cos(w * F1) - std::cos(w * FS)) / (F1 - FS) / (w * w);
        tap(h + k, v);
        tap(h - k, v);
      }
      break;
    }
    case 2: {
      const long double FL = static_cast<double>(F1 - (F2 - F1) * P / 100);
      const long double FH = static_cast<double>((F2 - F1) * P / 100 + F2);
      tap(h, (F2 - F1) + ((F1 - F2) + (FH - FL)) / 2);
      for (std::int32_t k = 1; k <= h; ++k) {
        const long double w = static_cast<double>(k * kTwoPiLong);
        const long double v =
            ((std::cos(w * F1) - std::cos(w * FL)) / (F1 - FL) + (std::cos(w * F2) - std::cos(w * FH)) / (FH - F2)) /
            (w * w);
        tap(h + k, v);
        tap(h - k, v);
      }
      break;
    }
    case 3: {
      const long double G1 = static_cast<double>((F2 - F1) * P / 100 + F1);
      const long double G2 = static_cast<double>(F2 - (F2 - F1) * P / 100);
      // F1 = 0.2, F2 = 0.3 and 10 per cent put the inner edges at 0.21 and 0.29 and the centre tap
      // at 0.41.
      tap(h, (F1 - F2 + 0.5L) + ((F2 - F1) + (G1 - G2)) / 2);
      for (std::int32_t k = 1; k <= h; ++k) {
        const long double w = static_cast<double>(k * kTwoPiLong);
        const long double v =
            ((std::cos(w * F1) - std::cos(w * G1)) / (G1 - F1) + (std::cos(w * F2) - std::cos(w * G2)) / (F2 - G2)) /
            (w * w);
        tap(h + k, v);
        tap(h - k, v);
      }
      break;
    }
    default:
      break;  // no design: every tap stays 0.0
  }
  watch.Check();
}

void TFIRFilter::FilterBlock(const double* x, double* y, std::int32_t n) noexcept {
  const std::int32_t hist = Count_ - 1;
  double* line = Line_.data();
  const double* taps = Taps_.data();
  for (std::int32_t done = 0; done < n;) {
    const std::int32_t m = n - done < kChunk ? n - done : kChunk;
    // line = the hist samples before this chunk, then the chunk, in time order.
    Buffer_.CopyLatest(line, hist);
    std::memcpy(line + hist, x + done, sizeof(double) * static_cast<std::size_t>(m));
    // The ring takes the chunk only after the older samples were copied out of it, and before Sum
    // writes y, which may overwrite x.
    Buffer_.PutBlock(x + done, m);
    FirKernel::Sum(line, Offsets_.data(), taps, Count_, y + done, m);
    done += m;
  }
}
