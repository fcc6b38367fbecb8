/*
 * Receives a run's callbacks, counting blocks for the progress report and passing strobes on to
 * the symbol log and the picture data, each only when one was given.
 */
#include "TCliHost.h"

#include <utility>

#include "TSymbolCsv.h"

TCliHost::TCliHost(bool tracking, std::function<void(std::int32_t)> onBlock, TSymbolCsv* csv)
    : Tracking_(tracking), OnBlock_(std::move(onBlock)), Csv_(csv) {}

void TCliHost::ProcessMessages() {
  ++Blocks_;
  if (OnBlock_) OnBlock_(Blocks_);
}

void TCliHost::OnStrobe(const TStrobeEvent& event) {
  if (Csv_) Csv_->Write(event);
  if (Strobes_) {
    // Positions and Points grow together, so equal indices belong to one strobe.
    Strobes_->Positions.push_back(event.SamplePos);
    Strobes_->Points.emplace_back(static_cast<float>(event.I), static_cast<float>(event.Q));
  }
}
