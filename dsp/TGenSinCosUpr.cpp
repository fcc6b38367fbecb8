/*
 * Turns the frequency into half-turns per sample; the first Next replaces the starting
 * ShiftedPhase_ before reading it.
 */
#include "TGenSinCosUpr.h"

TGenSinCosUpr::TGenSinCosUpr(double Frequency, double Amplitude, double SampleRate)
    : Phase_(0.0),
      ShiftedPhase_(0.0),
      Increment_(static_cast<double>((2.0L * static_cast<long double>(Frequency)) /
                                     static_cast<long double>(SampleRate))),
      Amplitude_(Amplitude) {}
