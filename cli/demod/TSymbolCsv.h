#pragma once
// A log of every decided symbol as CSV, one row per symbol after a header:
//   index,sample,time_s,digit,i,q,phase_err,carrier_lock,clock_lock
// time_s is the strobe's sample index over the sampling rate; the lamps are
// 1 when lit after that strobe. The coherent receiver's log adds a last
// column, burst: the transmission the symbol belongs to (0 for the first).
// Numbers are written in their shortest form that reads back to the same
// double.
//
// The log goes through TOutputFile: "-" is standard output, a link is
// written through to its target, a device or FIFO directly, and a regular
// file is replaced only by Commit, so a failed or interrupted run leaves
// neither a partial log nor a header-only one, and an existing file is
// replaced whole or not at all.

#include <cstdint>
#include <string>

#include "app/TRunHost.h"
#include "synth/TOutputFile.h"

class TSymbolCsv {
 public:
  // Opens the output and writes the header; throws std::system_error with
  // the system's error code when it cannot.
  TSymbolCsv(const std::string& path, std::int32_t sampleRate, bool burstColumn = false);

  // burst: the burst column's value, with that column.
  void Write(const TStrobeEvent& event, int burst = 0);
  // Writes what is left, closes and renames the file onto the target;
  // throws std::system_error when any write, the close or the rename failed.
  void Commit();

 private:
  // Passes the buffered rows to the output, keeping the first failure.
  void Flush();

  TOutputFile Out_;          // where the rows go
  std::int32_t SampleRate_;  // Hz, converts sample index to seconds
  bool BurstColumn_;         // rows end with the burst's index
  int WriteErrno_ = 0;       // the first failed write's error code, or 0
  std::string Rows_;         // rows not yet written, up to about kFlushBytes
  std::string Row_;          // the row being built, reused
};
