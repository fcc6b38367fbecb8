#pragma once
// A run host for tests: logs every lamp colour, memo call and message
// processing in order, and plays the user's check box and close button.

#include <functional>
#include <string>
#include <vector>

#include "app/TRunHost.h"

class TRecordingHost : public TRunHost {
 public:
  bool Tracking = false;     // the check box
  int StopAfterBlocks = -1;  // StopRequested turns true after this many blocks; -1 never
  std::function<void(int block)> DuringMessages;  // the user's actions while messages are processed

  // Everything shown, in order: "carrier red", "clock gray", "memo clear",
  // "memo line <text>", "messages". Progress values go to Progress.
  std::vector<std::string> Log;
  std::vector<std::string> Memo;             // the memo's lines
  std::vector<int> Progress;                 // every progress value set
  std::vector<TColor> CarrierLampAtBlockEnd; // the carrier lamp as shown at each message processing
  std::vector<TStrobeEvent> Strobes;
  int Blocks = 0;         // message processings so far
  int TrackingReads = 0;  // reads of the check box

  bool CarrierTrackingOn() override {
    ++TrackingReads;
    return Tracking;
  }
  void SetCarrierLamp(TColor colour) override {
    CarrierLamp_ = colour;
    Log.push_back(std::string("carrier ") + Name(colour));
  }
  void SetClockLamp(TColor colour) override { Log.push_back(std::string("clock ") + Name(colour)); }
  void ClearResult() override {
    Memo.clear();
    Log.push_back("memo clear");
  }
  void AppendResultLine(const std::string& line) override {
    Memo.push_back(line);
    Log.push_back("memo line " + line);
  }
  void SetProgress(int position) override { Progress.push_back(position); }
  void ProcessMessages() override {
    Log.push_back("messages");
    CarrierLampAtBlockEnd.push_back(CarrierLamp_);
    if (DuringMessages) DuringMessages(Blocks);
    ++Blocks;
  }
  bool StopRequested() override { return StopAfterBlocks >= 0 && Blocks >= StopAfterBlocks; }
  void OnStrobe(const TStrobeEvent& event) override { Strobes.push_back(event); }

  // Log entries that start with prefix.
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& entry : Log)
      if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
    return out;
  }

 private:
  static const char* Name(TColor colour) { return colour == clRed ? "red" : colour == clGray ? "gray" : "other"; }
  TColor CarrierLamp_ = clGray;
};
