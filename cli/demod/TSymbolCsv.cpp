#include "TSymbolCsv.h"

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// Appends v and a comma; 32 characters hold any 64-bit integer or double.
template <typename T>
void Put(std::string& row, T v) {
  char buf[32];
  row.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  row += ',';
}

[[noreturn]] void Throw(int code) { throw std::system_error(code, std::system_category()); }

// Creates a new file beside path, with the permissions an ordinary create
// would give (0666 less the umask) or, when path exists, its mode. Returns
// the descriptor and sets tempPath.
int CreateBeside(const std::string& path, const struct stat* existing, std::string& tempPath) {
  const std::filesystem::path target(path);
  std::string hidden = ".";
  hidden += target.filename().string();
  const std::string stem = (target.parent_path() / hidden).string();
  for (int attempt = 0;; ++attempt) {
    tempPath = stem + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (existing) (void)::fchmod(fd, existing->st_mode & 07777);
      return fd;
    }
    if (errno != EEXIST || attempt >= 100) Throw(errno);
  }
}

}  // namespace

TSymbolCsv::TSymbolCsv(const std::string& path, std::int32_t sampleRate, bool burstColumn)
    : Path_(path), SampleRate_(sampleRate), BurstColumn_(burstColumn), File_(nullptr, &std::fclose) {
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  int fd;
  if (exists && !S_ISREG(info.st_mode)) {
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) Throw(errno);
  } else {
    fd = CreateBeside(path, exists ? &info : nullptr, TempPath_);
  }
  File_.reset(::fdopen(fd, "w"));
  if (!File_) {
    const int code = errno;
    ::close(fd);
    if (!TempPath_.empty()) ::unlink(TempPath_.c_str());
    Throw(code);
  }
  Row_ = BurstColumn_ ? "index,sample,time_s,digit,i,q,phase_err,carrier_lock,clock_lock,burst\n"
                      : "index,sample,time_s,digit,i,q,phase_err,carrier_lock,clock_lock\n";
  if (std::fputs(Row_.c_str(), File_.get()) < 0) WriteErrno_ = errno != 0 ? errno : EIO;
}

TSymbolCsv::~TSymbolCsv() {
  File_.reset();
  if (!TempPath_.empty()) ::unlink(TempPath_.c_str());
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
    row += std::to_string(burst);
  }
  row += '\n';
  if (std::fwrite(row.data(), 1, row.size(), File_.get()) != row.size()) WriteErrno_ = errno != 0 ? errno : EIO;
}

void TSymbolCsv::Commit() {
  if (WriteErrno_ != 0) Throw(WriteErrno_);
  if (std::fflush(File_.get()) != 0) Throw(errno);
  if (std::fclose(File_.release()) != 0) Throw(errno);
  if (TempPath_.empty()) return;
  if (std::rename(TempPath_.c_str(), Path_.c_str()) != 0) Throw(errno);
  TempPath_.clear();
}
