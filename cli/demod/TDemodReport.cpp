/*
 * Routes each file's outcome to the right stream: messages and scores to stderr, results to the
 * checked stdout. Add first raises the job status and prints warnings and errors, then writes the
 * result, and only after that succeeds the frame summary and score. All output passes through the
 * progress bar's WithoutBar, so none of it lands on the bar's line.
 */
#include "TDemodReport.h"

#include <algorithm>

#include "JsonSummary.h"
#include "cli/options/ShownText.h"

TDemodReport::TDemodReport(TProgressBar& bar, TStdout& out, const TDemodSettings& settings, TReportForm form,
                           bool several)
    : Bar_(bar), Out_(out), Settings_(settings), Form_(form), Several_(several) {}

bool TDemodReport::Add(const std::string& file, const TDemodOutcome& o) {
  // Taking the maximum relies on worse outcomes having larger status numbers; a later success
  // cannot lower it.
  Status_ = std::max(Status_, o.Status);
  const std::string shownFile = file == "-" ? "standard input" : ShownName(file);
  for (const std::string& w : o.Warnings) Message(shownFile, "warning: " + w);
  if (o.Status != ExitOk) Message(o.Subject.empty() ? shownFile : ShownName(o.Subject), o.Message);

  const std::string prefix = Several_ ? ShownName(file) + ": " : "";
  const bool json = Form_ == TReportForm::Json;
  // A failed file has no digit line, but true lets the job go on; the JSON form continues, as it
  // reports failures as objects.
  if (!json && o.Status != ExitOk) return true;
  bool written = true;
  if (Form_ != TReportForm::NoDigits) {
    const std::string text = json       ? JsonSummary(file, Settings_, o) + '\n'
                             : o.Frames ? FrameLines(ShownName(file), *o.Frames, Several_)
                                        : prefix + o.ResultLine + '\n';
    Bar_.WithoutBar([&] { written = Out_.Write(text); });
  }
  if (written && !json && o.Frames) Message(shownFile, FrameSummary(*o.Frames));
  if (written && !json && o.Score) {
    const std::string score = prefix + ScoreLine(*o.Score, Settings_.Score) + '\n';
    Bar_.WithoutBar([&] { std::fputs(score.c_str(), stderr); });
  }
  return written;
}

void TDemodReport::Message(const std::string& about, const std::string& text) {
  // Every line of a message names the program and the file, so that the
  // lines of several files can be told apart (and picked out with grep).
  const std::string prefix = std::string(DemodProgram) + ": " + about + ": ";
  std::string lines;
  std::size_t start = 0;
  // Each piece keeps its own line break; the rest after the last break gets one below, so "a\nb"
  // becomes two prefixed lines.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines += prefix + text.substr(start, end + 1 - start);
  lines += prefix + text.substr(start) + '\n';
  Bar_.WithoutBar([&] { std::fputs(lines.c_str(), stderr); });
}
