/*
 * Runs the coherent receiver over one whole recording and gathers the results into a
 * TDemodOutcome. The samples are read and, where needed, decimated; Receive works in the decimated
 * terms, and its result is then converted in place to the recording's terms before the score,
 * frames and CSV use it. A run without a signal returns before those steps. The string subject
 * follows the file in use, so the catch at the end can tell a reference or CSV failure from one of
 * the recording.
 */
#include "CoherentJob.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "RunPictures.h"
#include "TSymbolCsv.h"
#include "pictures/RunSeen.h"
#include "audio/ToCoherent.h"
#include "coherent/CoherentReceiver.h"
#include "coherent/ResultDoubt.h"

namespace {

TStrobeEvent StrobeOf(std::int64_t index, const coherent::TSymbol& s) {
  return {index, static_cast<std::int32_t>(s.SamplePos), s.Digit, s.I, s.Q, s.PhaseError, s.CarrierLocked,
          s.ClockLocked};
}

// "low confidence 0.12 (EVM 127 %); the digits are likely wrong".
std::string LowConfidenceText(double confidence, double evmPercent) {
  // snprintf cuts the text at the buffer's end, so a huge EVM shortens the message instead of
  // overrunning it.
  char text[120];
  std::snprintf(text, sizeof text, "low confidence %.2f (EVM %.0f %%); the digits are likely wrong", confidence,
                evmPercent);
  return text;
}

}  // namespace

TDemodOutcome DemodulateFileCoherent(const std::string& path, const TDemodSettings& settings,
                                     const std::function<void(double)>& progress) {
  TDemodOutcome out;
  std::string subject;  // the file a failure is about when not the recording
  try {
    // Every recording the reader takes, at its own rate, real or I/Q.
    // I/Q faster than the receiver takes comes through the decimating front
    // end: the receiver then works in its output's terms, and its answers are
    // given back in the recording's (carrier offsets, sample positions).
    TAudioReader reader(path, settings.Read);
    const TCoherentInput input = ReadCoherentInput(reader, settings.Coherent.Hints);
    const coherent::TRecording& recording = input.Recording;
    if (const std::string note = reader.ShortfallNote(); !note.empty()) out.Warnings.push_back(note);
    // The minimum is taken in 64 bits before the cast, so a longer recording reports 2147483647
    // samples instead of wrapping to a negative count.
    out.SampleCount = static_cast<std::int32_t>(std::min<std::int64_t>(input.InputSamples, INT32_MAX));
    const auto sampleRate = static_cast<std::int32_t>(std::lround(input.FrontEnd.InputRate));

    // Set up before the receiver runs, so an exception here ends the job before the long work;
    // clearing subject afterwards puts later failures down to the recording.
    std::unique_ptr<TSymbolCsv> csv;
    if (!settings.SymbolsPath.empty()) {
      subject = settings.SymbolsPath;
      csv = std::make_unique<TSymbolCsv>(subject, sampleRate, true);
      subject.clear();
    }

    coherent::TDemodOptions options;
    options.Differential = settings.Coherent.Differential;
    options.Equalizer = settings.Coherent.Equalizer;
    // The CSV, the pictures and the framing all read result.Symbols further down; a new reader of
    // it must be added to this condition.
    options.KeepSymbols = csv != nullptr || !settings.PlotPrefix.empty() || settings.Frames;
    options.KeepEye = !settings.PlotPrefix.empty();
    coherent::TCoherentResult result =
        coherent::Receive(recording, input.FrontEnd.ToOutputTerms(settings.Coherent.Hints), options, [&progress](double f) {
          if (progress) progress(f);
          return true;
        });
    // The pictures show the samples the receiver saw, in their own terms.
    std::optional<coherent::TCoherentResult> seen;
    // Must come before ToInputTerms, which changes result. With a decimation of 1 no copy is made
    // and the pictures use result itself.
    if (!settings.PlotPrefix.empty() && input.FrontEnd.Decimation > 1) seen = result;
    input.FrontEnd.ToInputTerms(result);
    // Filled before the Found test, so a run without a signal still hands its estimate to the
    // caller.
    out.Coherent = TCoherentOutcome{result.Estimate, result.EvmPercent, result.Rotation, result.Paths, result.Bursts};
    if (!result.Estimate.Found) {
      FailOutcome(out, ExitBadValue, "no PSK signal found (" + result.Estimate.Seen + ")");
      return out;
    }
    if (coherent::LowConfidence(result))
      out.Doubts.push_back(LowConfidenceText(result.Estimate.Confidence, result.EvmPercent));
    out.ResultLine = coherent::DigitsLine(result);
    out.Run.Text = result.Digits;
    // Each decided digit is one character, so the text's length is the strobe count.
    out.Run.Strobes = static_cast<std::int64_t>(result.Digits.size());
    out.Run.CarrierLitStrobes = result.CarrierLocked;
    out.Run.ClockLitStrobes = result.ClockLocked;

    if (settings.Reference) {
      TScoreSettings score = settings.Score;
      // The phase count comes from the estimate, which is why the reference is read only after the
      // receiver has run.
      score.Phases = result.Estimate.Params.Phases;
      subject = settings.Reference->Path();
      const std::string reference = settings.Reference->Digits(score.Phases, ComparableDigits(out.SampleCount, score));
      out.Score = ScoreDigits(result.Digits, reference, score);
      subject.clear();
    }
    if (settings.Frames) {
      std::vector<std::int64_t> samples(result.Symbols.size());
      for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = result.Symbols[i].SamplePos;
      // The line, a blank between transmissions: each is framed from a fresh start.
      out.Frames = FindFrames(out.ResultLine, samples, recording.SampleRate, result.Estimate.Params.Phases,
                              *settings.Frames);
    }
    if (csv) {
      subject = settings.SymbolsPath;
      for (std::size_t i = 0; i < result.Symbols.size(); ++i)
        csv->Write(StrobeOf(static_cast<std::int64_t>(i), result.Symbols[i]), result.Symbols[i].Burst);
      // Caught here and not by the outer handler, so a failed commit gets the "write error"
      // wording and the pictures are still attempted.
      try {
        csv->Commit();
      } catch (const std::system_error& e) {
        FailOutcome(out, ExitFileError, "write error: " + e.code().message(), subject);
      }
      subject.clear();
    }
    if (!settings.PlotPrefix.empty()) {
      const TSamplesView samples = TSamplesView::Of(recording);
      WriteRunPictures(settings.PlotPrefix, CoherentSeen(path, samples, seen ? *seen : result), samples, subject);
    }
  } catch (...) {
    // Only Status, Message and Subject are overwritten; whatever the run had already put in out
    // stays.
    FailOnException(out, subject, path);
  }
  return out;
}
