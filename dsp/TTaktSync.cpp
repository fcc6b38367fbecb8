/*
 * Builds the symbol clock at rest: with all history zero, the first Step cannot correct or strobe.
 */
#include "TTaktSync.h"

TTaktSync::TTaktSync(double SymbolRate, double SampleRate, double IntegralGain,
                     double ProportionalGain)
    : Ramp_(SymbolRate, 100.0, SampleRate),
      PrevInput_(0.0),
      Integrator_(0.0),
      IntegralGain_(IntegralGain),
      ProportionalGain_(ProportionalGain),
      Correction_(0.0),
      PrevRamp_(0.0) {}
