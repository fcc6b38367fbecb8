#pragma once
// What a run shows in the window's controls (TRunHost): the carrier loop's
// check box it reads, the two lamps, the result memo and the progress bar.
// The window's message loop, which a run also asks for, is the window's own.

#include <string>

#include "TMainLayout.h"
#include "app/TRunHost.h"

class TRunView : public TRunHost, public TMainLayout {
 public:
  bool CarrierTrackingOn() override;
  // Called at every strobe; the palette changes only when the lamp does.
  void SetCarrierLamp(TColor colour) override;
  void SetClockLamp(TColor colour) override;
  void ClearResult() override;
  void AppendResultLine(const std::string& line) override;
  void SetProgress(int position) override;

 private:
  TColor CarrierLamp_ = clGray;  // font colour shown by Label8
  TColor ClockLamp_ = clGray;    // font colour shown by Label10
};
