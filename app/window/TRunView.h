#pragma once
// The window's controls as the receivers read and show them: the fields a
// run starts from, what a run shows (TRunHost: the carrier loop's check box
// it reads, the two lamps, the result memo and the progress bar) and the
// estimate written into the fields. The window's message loop, which a run
// also asks for, is the window's own.

#include <string>

#include "TMainLayout.h"
#include "app/TDemodRun.h"
#include "app/TRunHost.h"
#include "coherent/CoherentTypes.h"
#include "pictures/RunSeen.h"

class TRunView : public TRunHost, public TMainLayout {
 public:
  // The fields as the classic run reads them.
  TRunFields ClassicFields() const;
  // The fields as nominal values for the coherent receiver, which refines
  // the carrier and the symbol rate around them and finds the pulse itself.
  // Throws EConvertError for a field that is no number.
  coherent::THints CoherentHints() const;
  // A signal found: its carrier, rate and phases into the fields and its
  // line into the memo; for the classic receiver also the band and the
  // carrier loop that fit it (FitClassic), in a line of their own.
  void ShowEstimate(const coherent::TEstimate& estimate, bool classic, double sampleRate);

  bool CarrierTrackingOn() override;
  // Called at every strobe; the palette changes only when the lamp does.
  void SetCarrierLamp(TColor colour) override;
  void SetClockLamp(TColor colour) override;
  void ClearResult() override;
  void AppendResultLine(const std::string& line) override;
  void SetProgress(int position) override;
  // Every strobe of a classic run, kept for its pictures (cleared with the memo).
  void OnStrobe(const TStrobeEvent& event) override;
  TClassicStrobes& Strobes() noexcept { return Strobes_; }

 private:
  TColor CarrierLamp_ = clGray;  // font colour shown by Label8
  TColor ClockLamp_ = clGray;    // font colour shown by Label10
  TClassicStrobes Strobes_;      // the run's strobes so far
};
