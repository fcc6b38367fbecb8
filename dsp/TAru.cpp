#include "TAru.h"

TAru::TAru(double frequency, double sampleRate, double level)
    : Level_(level), Hilbert_(), Smoother_(frequency, sampleRate) {}
