#include "DemodJob.h"

#include <cerrno>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "RecordingInput.h"
#include "RefusalHint.h"
#include "RunPictures.h"
#include "RunWarnings.h"
#include "TCliHost.h"
#include "TSymbolCsv.h"
#include "app/FloatText.h"
#include "audio/EAudioError.h"
#include "audio/ToClassic.h"
#include "dsp/EMathError.h"
#include "fourier/Fourier.h"

int PhasesOf(int modulIndex) noexcept { return 2 << modulIndex; }

int ModulIndexOf(int phases) {
  switch (phases) {
    case 2: return 0;
    case 4: return 1;
    case 8: return 2;
    default: throw std::invalid_argument("phases must be 2, 4 or 8");
  }
}

// At most one symbol is decided per sample, and the lag reaches MaxLag plus
// MaxSlip per resynchronising window.
std::size_t ComparableDigits(std::int32_t sampleCount, const TScoreSettings& s) {
  const std::int64_t windows = sampleCount / std::max(s.ResyncWindow, 1) + 1;
  return static_cast<std::size_t>(sampleCount + std::max(s.MaxLag, 0) + std::max(s.MaxSlip, 0) * windows + 1);
}

void FailOutcome(TDemodOutcome& out, int status, std::string message, std::string subject) {
  out.Status = status;
  out.Message = std::move(message);
  out.Subject = std::move(subject);
}

void FailOnException(TDemodOutcome& out, const std::string& subject, const std::string& path) {
  try {
    throw;
  } catch (const EInOutError& e) {
    FailOutcome(out, ExitFileError, LoaderErrorText(e));
  } catch (const EAudioError& e) {
    FailOutcome(out, ExitFileError, e.Reason(), e.Name() == path ? "" : e.Name());
  } catch (const std::system_error& e) {
    FailOutcome(out, ExitFileError, e.code().message(), subject);
  } catch (const std::invalid_argument& e) {
    // A reference's content, or else a setting the run refused.
    FailOutcome(out, subject.empty() ? ExitBadValue : ExitFileError, e.what(), subject);
  } catch (const std::bad_alloc&) {
    FailOutcome(out, ExitFileError, "Out of memory");
  } catch (const std::exception& e) {
    FailOutcome(out, ExitBadValue, e.what());
  }
}

// "I/O error 21 (Is a directory)".
std::string LoaderErrorText(const EInOutError& e) {
  std::string text = e.what();
  if (e.Code != 0 && text == "I/O error " + std::to_string(e.Code))
    text += " (" + std::system_category().message(e.Code) + ")";
  return text;
}

namespace {

// Blocks the run will process: those starting below SampleCount - FFTSize.
std::int32_t BlocksOf(std::int32_t sampleCount) {
  const std::int32_t n = Fourier::FFTSize;
  return sampleCount > n ? (sampleCount - n + n - 1) / n : 0;
}

// What the first field that is no number takes, as the run reads them
// (carrier, rate, band): " (--freq takes ...)".
std::string FieldRule(const TRunFields& f) {
  const std::pair<const std::string*, const char*> fields[] = {
      {&f.Freq, "--freq takes the carrier frequency in Hz"},
      {&f.Rate, "--rate takes the symbol rate in baud"},
      {&f.Band, "--band takes the receive filter bandwidth in Hz"}};
  for (const auto& [text, rule] : fields) {
    try {
      StrToFloat(*text);
    } catch (const EConvertError&) {
      return std::string(" (") + rule + ", a number written with a point: 1800, 1800.5, 1.8e3)";
    }
  }
  return {};
}

// The window's refusal text on one line: each line break, with the
// carriage return and blanks after it, becomes one blank.
std::string OneLine(const std::string& text) {
  std::string line;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '\n' && text[i] != '\r') {
      line += text[i++];
      continue;
    }
    while (i < text.size() && (text[i] == '\n' || text[i] == '\r' || text[i] == ' ')) ++i;
    line += ' ';
  }
  return line;
}

// The load handler's state changes for a recording the reader brought to the
// classic form, as OpenRecording makes them for an accepted file; returns
// the warnings about a cut file and clipped samples, if any.
std::vector<std::string> TakeResampled(TMainState& state, const std::string& path, TClassicInput input) {
  TakeRecording(state, path, input.Recording);
  std::vector<std::string> warnings;
  if (!input.Shortfall.empty()) warnings.push_back(input.Shortfall);
  if (input.Clipped != 0)
    warnings.push_back(std::to_string(input.Clipped) +
                       " samples clipped to the 16-bit range while converting to 8000 Hz");
  return warnings;
}

}  // namespace

TDemodOutcome DemodulateFile(const std::string& path, const TDemodSettings& settings,
                             const std::function<void(double)>& progress) {
  TDemodOutcome out;
  // The file a failure is about, for the message; the recording unless set.
  std::string subject;
  try {
    TMainState state;
    std::vector<std::string> readerWarnings;
    if (settings.Resample) {
      readerWarnings = TakeResampled(state, path, ReadClassicRecording(path, settings.Read));
    } else {
      const TInputLoad load = LoadInput(state, path);
      if (load.Outcome == TLoadOutcome::Refused) {
        // A stream has been read already; only a file can be looked at again.
        const std::string hint = load.Regular ? RefusalHint(path, settings.Read) : "";
        FailOutcome(out, ExitFileError, OneLine(RefusalText) + " (this file: " + load.Found + ")" + hint);
        return out;
      }
      if (!load.Shortfall.empty()) readerWarnings.push_back(load.Shortfall);
    }
    out.SampleCount = state.SampleCount;
    out.Warnings = RunWarnings(settings.Fields, state.SampleRate);
    out.Warnings.insert(out.Warnings.end(), readerWarnings.begin(), readerWarnings.end());

    TScoreSettings score = settings.Score;
    score.Phases = PhasesOf(settings.Fields.ModulIndex);
    std::string reference;
    if (settings.Reference) {
      subject = settings.Reference->Path();
      reference = settings.Reference->Digits(score.Phases, ComparableDigits(state.SampleCount, score));
    }

    std::unique_ptr<TSymbolCsv> csv;
    if (!settings.SymbolsPath.empty()) {
      subject = settings.SymbolsPath;
      csv = std::make_unique<TSymbolCsv>(subject, state.SampleRate);
    }
    subject.clear();

    const std::int32_t blocks = BlocksOf(state.SampleCount);
    std::function<void(std::int32_t)> onBlock;
    if (progress && blocks > 0)
      onBlock = [&progress, blocks](std::int32_t done) { progress(static_cast<double>(done) / blocks); };
    TCliHost host(settings.Tracking, std::move(onBlock), csv.get());
    TClassicStrobes strobes;
    if (!settings.PlotPrefix.empty() || settings.Frames) host.KeepStrobes(&strobes);

    out.Run = RunDemodulation(state, settings.Fields, host, nullptr);
    for (std::size_t i = 0; i < host.Memo().size(); ++i) out.ResultLine += (i ? "\n" : "") + host.Memo()[i];

    if (settings.Reference) {
      subject = settings.Reference->Path();
      out.Score = ScoreDigits(out.Run.Text, reference, score);
    }
    if (settings.Frames)
      out.Frames = FindFrames(out.Run.Text, {strobes.Positions.begin(), strobes.Positions.end()}, state.SampleRate, PhasesOf(settings.Fields.ModulIndex),
                              *settings.Frames);
    if (csv) {
      subject = settings.SymbolsPath;
      try {
        csv->Commit();
      } catch (const std::system_error& e) {
        FailOutcome(out, ExitFileError, "write error: " + e.code().message(), subject);
      }
    }
    if (!settings.PlotPrefix.empty() && !out.Run.Stopped) {
      const TSamplesView samples = TSamplesView::Of(state.Samples, state.SampleCount, state.SampleRate);
      const TClassicSettings plotted{state.CarrierFreq, state.SymbolRate, StrToFloat(settings.Fields.Band)};
      WriteRunPictures(settings.PlotPrefix, ClassicSeen(path, samples, plotted, score.Phases, strobes), samples, subject);
    }
  } catch (const EConvertError& e) {
    FailOutcome(out, ExitBadValue, e.what() + FieldRule(settings.Fields));
  } catch (const EMathError& e) {
    FailOutcome(out, ExitBadValue, e.what());
  } catch (...) {
    FailOnException(out, subject, path);
  }
  return out;
}
