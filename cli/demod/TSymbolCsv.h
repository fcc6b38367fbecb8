#pragma once
// A log of every decided symbol as CSV, one row per symbol after a header:
//   index,sample,time_s,digit,i,q,phase_err,carrier_lock,clock_lock
// time_s is the strobe's sample index over the sampling rate; the lamps are
// 1 when lit after that strobe. The coherent receiver's log adds a last
// column, burst: the transmission the symbol belongs to (0 for the first). Numbers are written in their shortest form
// that reads back to the same double.
//
// The log is written to a new file beside the target and renamed onto it
// only by Commit, so a failed run leaves neither a partial log nor a
// header-only one, and an existing file is replaced whole or not at all. A
// target that exists and is no regular file (/dev/null, a FIFO, a terminal)
// is written directly.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/TRunHost.h"

class TSymbolCsv {
 public:
  // Creates the file and writes the header; throws std::system_error with
  // the system's error code when it cannot.
  TSymbolCsv(const std::string& path, std::int32_t sampleRate, bool burstColumn = false);
  // Removes the new file unless committed.
  ~TSymbolCsv();
  TSymbolCsv(const TSymbolCsv&) = delete;
  TSymbolCsv& operator=(const TSymbolCsv&) = delete;

  // burst: the burst column's value, with that column.
  void Write(const TStrobeEvent& event, int burst = 0);
  // Flushes, closes and renames the file onto the target; throws
  // std::system_error when any write, the flush, the close or the rename
  // failed.
  void Commit();

 private:
  std::string Path_;                                      // the target
  std::string TempPath_;                                  // the file written; empty when writing the target directly
  std::int32_t SampleRate_;                               // Hz, converts sample index to seconds
  bool BurstColumn_;                                      // rows end with the burst's index
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> File_;  // the open log
  int WriteErrno_ = 0;                                    // the first failed write's error code, or 0
  std::string Row_;                                       // the row being built, reused
};
