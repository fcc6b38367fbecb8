#pragma once
// What each receiver's run saw, gathered for the pictures.

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "ClockView.h"
#include "TRunSeen.h"
#include "TSamplesView.h"
#include "coherent/CoherentTypes.h"

// The coherent receiver's run (asked for its symbols and its eye): its
// points, eye, band, figures, and the span of its decided symbols.
TRunSeen CoherentSeen(const std::string& file, const TSamplesView& samples, const coherent::TCoherentResult& result);

// The classic receiver's strobes as its run reported them.
struct TClassicStrobes {
  std::vector<std::int32_t> Positions;        // sample index of each strobe
  std::vector<std::complex<float>> Points;    // the mixed point at each, on the receiver's own scale
};

// The classic receiver's run: its points brought to the unit circle (their
// RMS radius taken as 1), the EVM against the nearest ideal points (its own
// decisions) and Es/N0 as 1 / EVM^2, the eye from its clock's view, the
// receive filter's band and the run's span.
TRunSeen ClassicSeen(const std::string& file, const TSamplesView& samples, const TClassicSettings& settings,
                     int phases, const TClassicStrobes& strobes);
