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

#include "cli/demod/CoherentJob.h"
#include "cli/demod/DemodCommand.h"
#include "cli/demod/FileJobPool.h"
#include "cli/demod/RunPictures.h"
#include "cli/demod/TDemodReport.h"
#include "cli/demod/TStdout.h"
#include "fourier/Fourier.h"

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
      [&](std::size_t i, TDemodOutcome& outcome) { return report.Add(files[i], outcome); });
  bar.Clear();
  return FinishStdout(out, DemodProgram, report.Status());
}
