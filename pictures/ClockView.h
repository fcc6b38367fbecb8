#pragma once
// The classic receiver's eye as its symbol clock sees it. That receiver has
// no matched filter: its clock follows the symbol-rate tone of the mixed
// signal's envelope. So its eye is the envelope itself, |mixed| after the
// receive band-pass, the gain control, the mixer and the two low-pass
// filters (the same design the run uses, ReceiverDesign), over one symbol
// before and one after each of a few hundred of the run's strobes, spread
// evenly over the run, and divided by the envelope's mean at the strobes.
// Each stretch starts kSettleSymbols ahead of its strobe so that the
// filters and the gain control have settled; the local carrier runs
// without the carrier loop's correction, which the envelope does not see.

#include <cstdint>
#include <vector>

#include "TRunSeen.h"
#include "TSamplesView.h"

inline constexpr int kSettleSymbols = 40;
inline constexpr std::size_t kEyeTracesAtMost = 400;
inline constexpr int kEyeSteps = 16;  // readings per symbol in a trace

struct TClassicSettings {
  double CarrierHz = 1800.0;
  double SymbolRate = 200.0;
  double BandHz = 400.0;  // the receive filter's width
};

// strobes: the sample index of every strobe of the run, in order.
TEyeSeen ClockView(const TSamplesView& samples, const TClassicSettings& settings,
                   const std::vector<std::int32_t>& strobes);
