#include "TLPFPor1.h"

namespace {
constexpr long double kTwoPi = 6.28318530717958647692528676655900577L;
}

TLPFPor1::TLPFPor1(double frequency, double sampleRate) : Last_(0.0) {
  Alpha_ = static_cast<double>(kTwoPi * frequency / sampleRate);
  Decay_ = static_cast<double>(1.0L - Alpha_);
}
