#pragma once
// The run's platform for the command line: the tracking switch is an option,
// the memo is kept in memory, the lamps are counted by the run itself, and
// each block's message processing becomes a progress report.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/TRunHost.h"
#include "pictures/RunSeen.h"

class TSymbolCsv;

class TCliHost : public TRunHost {
 public:
  // onBlock (may be empty) gets the number of blocks processed so far; csv
  // (may be null) gets every decided symbol.
  TCliHost(bool tracking, std::function<void(std::int32_t)> onBlock, TSymbolCsv* csv);

  bool CarrierTrackingOn() override { return Tracking_; }
  void SetCarrierLamp(TColor) override {}
  void SetClockLamp(TColor) override {}
  void ClearResult() override { Memo_.clear(); }
  void AppendResultLine(const std::string& line) override { Memo_.push_back(line); }
  void ProcessMessages() override;
  void OnStrobe(const TStrobeEvent& event) override;

  // Every strobe's position and point go to strobes as well (for the pictures); null: none.
  void KeepStrobes(TClassicStrobes* strobes) noexcept { Strobes_ = strobes; }

  // The memo's lines after the run (one line after a completed run).
  const std::vector<std::string>& Memo() const noexcept { return Memo_; }

 private:
  bool Tracking_;                              // carrier tracking switched on
  std::function<void(std::int32_t)> OnBlock_;  // progress report, per block
  TSymbolCsv* Csv_;                            // symbol log, or null
  TClassicStrobes* Strobes_ = nullptr;         // strobes kept for the pictures, or null
  std::int32_t Blocks_ = 0;                    // blocks processed so far
  std::vector<std::string> Memo_;              // the result memo's lines
};
