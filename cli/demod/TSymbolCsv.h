#pragma once
// A log of every decided symbol as CSV, one row per symbol after a header:
//   index,sample,time_s,digit,i,q,phase_err,carrier_lock,clock_lock
// time_s is the strobe's sample index over the sampling rate; the lamps are
// 1 when lit after that strobe. Numbers are written in their shortest form
// that reads back to the same double.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/TRunHost.h"

class TSymbolCsv {
 public:
  // Creates (replaces) the file and writes the header; throws EInOutError
  // with the system's message when it cannot.
  TSymbolCsv(const std::string& path, std::int32_t sampleRate);

  void Write(const TStrobeEvent& event);
  // Flushes and closes; throws EInOutError when the data could not be written.
  void Close();

 private:
  std::string Path_;                                  // for messages
  std::int32_t SampleRate_;                           // Hz, converts sample index to seconds
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> File_;  // the open log
  std::string Row_;                                   // the row being built, reused
};
