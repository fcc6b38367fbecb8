/*
 * Turns a repetition rate into a rise per sample and starts the ramp at its bottom, so the first
 * Next returns -Amplitude.
 */
#include "TGenPila.h"

TGenPila::TGenPila(double Frequency, double Amplitude, double SampleRate)
    : Value_(-Amplitude),
      Increment_(static_cast<double>((static_cast<long double>(Frequency) * 2.0L *
                                      static_cast<long double>(Amplitude)) /
                                     static_cast<long double>(SampleRate))),
      Amplitude_(Amplitude),
      NextValue_(-Amplitude) {}
