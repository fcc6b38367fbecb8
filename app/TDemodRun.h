#pragma once
// The demodulation run: the receiver chain over the whole loaded recording,
// block by block and sample by sample, one digit per decided symbol.
// Plain C++: the window and the command line call the same code, so they give
// the same digits for the same recording and settings.

#include <cstdint>
#include <string>

#include "TMainState.h"
#include "TRunDisplays.h"
#include "TRunHost.h"

// What the window's fields hold when a run starts.
struct TRunFields {
  std::string Freq = "1800";  // carrier frequency, Hz
  std::string Rate = "200";   // symbol rate, baud
  std::string Band = "400";   // receive filter bandwidth, Hz
  int ModulIndex = 0;         // 0: two phases, 1: four, 2: eight
};

struct TRunResult {
  std::string Text;                   // the digits, also appended to the memo as one line
  std::int32_t Blocks = 0;            // blocks processed
  std::int64_t Strobes = 0;           // symbols decided (= Text.size())
  std::int64_t CarrierLitStrobes = 0; // strobes after which the carrier lamp was lit
  std::int64_t ClockLitStrobes = 0;   // strobes after which the clock lamp was lit
  bool Stopped = false;               // ended early because the host asked (no result line)
};

// How a run goes through each block; both give the same digits, lamps and
// displays bit for bit.
enum class TRunForm {
  // The band-pass filter and the gain control over the whole block in their
  // block forms, then the rest of the chain in TReceiverTail's schedule.
  Fast,
  // The receiver's definition, kept to check the fast form against: every
  // sample through the per-sample form of every block (the band-pass filter
  // and the gain control first for the whole block, as the fast form does,
  // so that a floating-point fault ends both forms at the same step). Slow.
  PlainReference,
};

// Runs once over state's recording. Reads the fields in the order carrier,
// rate, band at their set-up steps; writes state.CarrierFreq and
// state.SymbolRate. displays may be null: the command line draws nothing and
// computes no spectrum. Throws EConvertError for a field that is not a number
// and EMathError for a floating-point fault, ending the run at that step
// (what was shown before stays); std::invalid_argument for a modulation index
// outside 0..2, and std::logic_error when Fourier::FFTSize (the block
// length, 1024 from start-up) has not been set, both before anything is
// changed. A host that asks to stop after a block's message processing ends
// the run there with no result line and no lamp change.
TRunResult RunDemodulation(TMainState& state, const TRunFields& fields, TRunHost& host,
                           TRunDisplays* displays, TRunForm form = TRunForm::Fast);
