// korvane-demod: the window's demodulation run from the command line, or
// (--receiver coherent, --auto) the coherent receiver, which estimates what
// it is not told and demodulates the whole recording.
//
// For one file it prints the result memo's line (the digits) and a newline;
// for several, "FILE: digits" per file in argument order, the files worked
// on in parallel, one per thread. Messages go to stderr, as the window would
// show them, after the program's and the file's name. Exit status: 0
// success, 1 a bad option value, an arithmetic fault or no PSK signal
// found, 2 a refused, missing or unreadable file or a failed write; with
// several files the worst of them.

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

#include "cli/demod/CoherentJob.h"
#include "cli/demod/DemodCommand.h"
#include "cli/demod/FileJobPool.h"
#include "cli/demod/RunPictures.h"
#include "cli/demod/TDemodReport.h"
#include "cli/demod/TKissFile.h"
#include "cli/demod/TStdout.h"
#include "cli/options/ShownText.h"
#include "fourier/Fourier.h"

namespace {

// "PROGRAM: FILE: text" on stderr, as the report writes a file's messages.
void FileMessage(const std::string& file, const std::string& text) {
  std::fprintf(stderr, "%s: %s: %s\n", DemodProgram, ShownName(file).c_str(), text.c_str());
}

// The system's words for a failed write: "No space left on device".
std::string SystemText(const TWriteError& e) { return std::system_category().message(e.SystemCode()); }

}  // namespace

int main(int argc, char** argv) {
  TStdout out;
  const TDemodCommand command = ParseDemodCommand(argc, argv);
  if (!command.Options) {
    out.Write(command.Out);
    std::fputs(command.Err.c_str(), stderr);
    return FinishStdout(out, DemodProgram, command.Status);
  }
  const TDemodOptions& options = *command.Options;

  // The window sets the run's block length once at start-up; so do we.
  Fourier::FFTSize = 1024;

  const std::vector<std::string>& files = options.Files;
  // Read once however many files they score, so that a pipe feeds them all.
  const auto references = ShareReferences(options.References);
  TProgressBar bar(files.size(), isatty(STDERR_FILENO) == 1);
  const TReportForm form =
      options.Json ? TReportForm::Json : options.Digits ? TReportForm::Digits : TReportForm::NoDigits;
  TDemodReport report(bar, out, options.Settings, form, files.size() > 1);
  // The KISS file is opened before any recording is read, and written as
  // the files are reported, as the symbol log is.
  const std::string kissPath = options.Settings.Frames ? options.Settings.Frames->KissPath : "";
  std::optional<TKissFile> kiss;
  try {
    if (!kissPath.empty()) kiss.emplace(kissPath);
  } catch (const TWriteError& e) {
    FileMessage(kissPath, SystemText(e));
    return FinishStdout(out, DemodProgram, ExitFileError);
  }
  RunFileJobs(
      files.size(), options.Jobs,
      [&](std::size_t i) {
        TDemodSettings mine = options.Settings;
        if (!references.empty()) mine.Reference = references[references.size() == 1 ? 0 : i];
        if (!mine.PlotPrefix.empty()) mine.PlotPrefix = PicturePrefix(mine.PlotPrefix, files[i], files.size() > 1);
        const auto progress = [&bar, i](double f) { bar.Update(i, f); };
        TDemodOutcome outcome = mine.Receiver == TReceiver::Coherent ? DemodulateFileCoherent(files[i], mine, progress)
                                                                      : DemodulateFile(files[i], mine, progress);
        bar.Done(i);
        return outcome;
      },
      [&](std::size_t i, TDemodOutcome& outcome) {
        if (kiss && outcome.Frames) kiss->Add(*outcome.Frames);
        return report.Add(files[i], outcome);
      });
  bar.Clear();
  int status = report.Status();
  if (kiss && status == ExitOk) {
    try {
      kiss->Commit();
    } catch (const TWriteError& e) {
      FileMessage(kissPath, "write error: " + SystemText(e));
      status = ExitFileError;
    }
  }
  return FinishStdout(out, DemodProgram, status);
}
