#include "TDemodReport.h"

#include <algorithm>

#include "JsonSummary.h"

TDemodReport::TDemodReport(TProgressBar& bar, const TDemodSettings& settings, bool json, bool several)
    : Bar_(bar), Settings_(settings), Json_(json), Several_(several) {}

void TDemodReport::Add(const std::string& file, const TDemodOutcome& o) {
  Status_ = std::max(Status_, o.Status);
  const std::string prefix = Several_ ? file + ": " : "";
  // The recording reader's refusals name the file themselves.
  if (o.Status != ExitOk) Emit(stderr, o.Message.rfind(file + ": ", 0) == 0 ? "" : prefix, o.Message);
  if (!o.Notice.empty()) Emit(stderr, prefix, o.Notice);
  if (Json_) {
    Emit(stdout, "", JsonSummary(file, Settings_, o));
    return;
  }
  if (o.Status != ExitOk) return;
  Emit(stdout, prefix, o.ResultLine);
  if (o.Score) Emit(stderr, prefix, ScoreLine(*o.Score, Settings_.Score));
}

void TDemodReport::Emit(std::FILE* stream, const std::string& prefix, const std::string& text) {
  Bar_.Clear();
  std::fputs(prefix.c_str(), stream);
  std::fputs(text.c_str(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}
