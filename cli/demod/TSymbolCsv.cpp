/*
 * Rows are built as text one at a time, gathered in memory and handed to the output in large
 * blocks, with the remainder going out at the commit. A failed write does not interrupt the
 * caller: its error code is kept, later rows are dropped, and the commit throws it. The commit
 * must therefore follow the last row, both to write the remainder and to learn of a failure.
 */
#include "TSymbolCsv.h"

#include <charconv>
#include <system_error>

namespace {

// Appends v and a comma; 32 characters hold any 64-bit integer or double.
template <typename T>
void Put(std::string& row, T v) {
  char buf[32];
  row.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  row += ',';
}

constexpr std::size_t kFlushBytes = 1 << 16;  // rows passed to the output at once

[[noreturn]] void Throw(int code) { throw std::system_error(code, std::system_category()); }

// The output, its failure as a system error.
TOutputFile Open(const std::string& path) try {
  return TOutputFile(path);
} catch (const TWriteError& e) {
  Throw(e.SystemCode());
}

}  // namespace

TSymbolCsv::TSymbolCsv(const std::string& path, std::int32_t sampleRate, bool burstColumn)
    : Out_(Open(path)), SampleRate_(sampleRate), BurstColumn_(burstColumn) {
  // The extra 256 bytes leave room for the row that carries the buffer past the flush limit.
  Rows_.reserve(kFlushBytes + 256);
  Rows_ = BurstColumn_ ? "index,sample,time_s,digit,i,q,phase_err,carrier_lock,clock_lock,burst\n"
                       : "index,sample,time_s,digit,i,q,phase_err,carrier_lock,clock_lock\n";
}

void TSymbolCsv::Flush() {
  if (WriteErrno_ == 0) {
    try {
      Out_.Write(Rows_.data(), Rows_.size());
    } catch (const TWriteError& e) {
      WriteErrno_ = e.SystemCode();
    }
  }
  // Cleared after a failure too, so rows that cannot be written do not pile up.
  Rows_.clear();
}

void TSymbolCsv::Write(const TStrobeEvent& e, int burst) {
  if (WriteErrno_ != 0) return;  // the log is lost already; Commit reports why
  std::string& row = Row_;
  row.clear();
  Put(row, e.Index);
  Put(row, e.SamplePos);
  Put(row, static_cast<double>(e.SamplePos) / SampleRate_);
  row += e.Digit;
  row += ',';
  Put(row, e.I);
  Put(row, e.Q);
  Put(row, e.PhaseErr);
  row += e.CarrierLit ? '1' : '0';
  row += ',';
  row += e.ClockLit ? '1' : '0';
  if (BurstColumn_) {
    row += ',';
    char buf[16];
    row.append(buf, std::to_chars(buf, buf + sizeof buf, burst).ptr);
  }
  row += '\n';
  Rows_ += row;
  if (Rows_.size() >= kFlushBytes) Flush();
}

void TSymbolCsv::Commit() {
  Flush();
  // Checked before the output's own commit, so a log with missing rows does not replace the
  // target.
  if (WriteErrno_ != 0) Throw(WriteErrno_);
  try {
    Out_.Commit();
  } catch (const TWriteError& e) {
    Throw(e.SystemCode());
  }
}
