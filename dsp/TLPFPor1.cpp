/*
 * Computes both weights once; for 100 Hz at a rate of 8000 Alpha_ is about 0.0785.
 */
#include "TLPFPor1.h"
#include "base/Pi.h"

TLPFPor1::TLPFPor1(double frequency, double sampleRate) : Last_(0.0) {
  Alpha_ = static_cast<double>(kTwoPiLong * frequency / sampleRate);
  Decay_ = static_cast<double>(1.0L - Alpha_);
}
