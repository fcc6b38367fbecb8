#pragma once
// What the coherent receiver refuses before it starts: a recording or a
// hint out of its range. The message is the command line's words; Fault
// tells a caller with words of its own (the window) which one it was.

#include <stdexcept>
#include <string>

namespace coherent {

enum class TInputFault {
  SampleRate,   // "sample rate must be 4000 to 192000 Hz"
  Carrier,      // a real recording's carrier: above 0 Hz and below half the sample rate
  CarrierIq,    // an I/Q recording's carrier: within +-half the sample rate
  SymbolRate,   // above 0 and at most half the sample rate
  Phases,       // 2, 4 or 8
  Rolloff,      // 0 to 1
  NotFinite,    // a sample that is not a finite number
};

class EInputError : public std::invalid_argument {
 public:
  EInputError(TInputFault fault, const std::string& message) : std::invalid_argument(message), Fault_(fault) {}
  TInputFault Fault() const noexcept { return Fault_; }

 private:
  TInputFault Fault_;
};

}  // namespace coherent
