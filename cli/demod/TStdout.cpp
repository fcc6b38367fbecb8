/*
 * Writes to stdout with a flush after every text, so a failure shows at once, and remembers the
 * first error. Later writes are refused, and closing turns that error into a message and an exit
 * status.
 */
#include "TStdout.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "DemodJob.h"

namespace {

// A stdio failure need not set errno, so EIO keeps Errno_ from staying 0.
int LastError() noexcept { return errno != 0 ? errno : EIO; }

}  // namespace

bool TStdout::Write(std::string_view text) {
  if (Errno_ != 0) return false;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    Errno_ = LastError();
  return Errno_ == 0;
}

std::string TStdout::Close() {
  errno = 0;
  if (Errno_ == 0 && std::fflush(stdout) != 0) Errno_ = LastError();
  errno = 0;
  // Closes even after an earlier error, whose code is kept.
  if (std::fclose(stdout) != 0 && Errno_ == 0) Errno_ = LastError();
  return Errno_ == 0 ? std::string() : std::system_category().message(Errno_);
}

int FinishStdout(TStdout& out, const char* program, int status) {
  const std::string reason = out.Close();
  if (reason.empty()) return status;
  std::fprintf(stderr, "%s: write error: %s\n", program, reason.c_str());
  return std::max(status, ExitFileError);
}
