#include "TSymbolCsv.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "app/RecordingLoader.h"

namespace {

// Appends v and a comma; 32 characters hold any 64-bit integer or double.
template <typename T>
void Put(std::string& row, T v) {
  char buf[32];
  row.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  row += ',';
}

EInOutError WriteError(const std::string& path) {
  const int code = errno;
  return EInOutError("cannot write '" + path + "': " + std::strerror(code), code);
}

}  // namespace

TSymbolCsv::TSymbolCsv(const std::string& path, std::int32_t sampleRate)
    : Path_(path), SampleRate_(sampleRate), File_(std::fopen(path.c_str(), "w"), &std::fclose) {
  if (!File_) throw WriteError(path);
  std::fputs("index,sample,time_s,digit,i,q,phase_err,carrier_lock,clock_lock\n", File_.get());
}

void TSymbolCsv::Write(const TStrobeEvent& e) {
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
  row += '\n';
  std::fwrite(row.data(), 1, row.size(), File_.get());
}

void TSymbolCsv::Close() {
  if (!File_) return;
  const bool ok = std::ferror(File_.get()) == 0;
  const bool closed = std::fclose(File_.release()) == 0;
  if (!ok || !closed) throw WriteError(Path_);
}
