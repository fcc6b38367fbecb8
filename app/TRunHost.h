#pragma once
// What a demodulation run needs from the platform that shows it: the check
// box it reads, the two lamps, the result memo, the progress bar and the
// once-per-block message processing. The window implements it with its
// controls; the command line with its own output. Called per block and per
// strobe, never per sample.

#include <cstdint>
#include <string>

#include "plot/TBitmap.h"

// One decided symbol, reported after the lamps have been updated.
struct TStrobeEvent {
  std::int64_t Index;      // 0 for the first symbol of the run
  std::int32_t SamplePos;  // index in Samples of the sample at which it was decided
  char Digit;              // '0'..'7'
  double I, Q;             // the low-pass-filtered mixed sample at the strobe
  double PhaseErr;         // radians, from the decision
  bool CarrierLit;         // carrier lamp after this strobe
  bool ClockLit;           // clock lamp after this strobe
};

class TRunHost {
 public:
  virtual ~TRunHost() = default;

  // Whether carrier tracking is switched on; read at every strobe.
  virtual bool CarrierTrackingOn() = 0;
  // Font colours of the carrier lamp and the clock lamp (clRed lit, clGray unlit).
  virtual void SetCarrierLamp(TColor colour) = 0;
  virtual void SetClockLamp(TColor colour) = 0;
  // The result memo: cleared at set-up, one line appended at the end.
  virtual void ClearResult() = 0;
  virtual void AppendResultLine(const std::string& line) = 0;
  // The progress bar's position, 0..100, set by each block's display.
  virtual void SetProgress(int /*position*/) {}
  // Processes pending window messages once, after each block's samples.
  virtual void ProcessMessages() {}
  // Asked right after ProcessMessages: true ends the run there (the window is closing).
  virtual bool StopRequested() { return false; }
  // Every decided symbol, for tools that record them.
  virtual void OnStrobe(const TStrobeEvent& /*event*/) {}
};
