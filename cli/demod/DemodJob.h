#pragma once
// One file of a korvane-demod job: load, run, score. Everything that can go
// wrong ends up as an exit status and a message, never as an exception, so
// files can be worked on in parallel and reported in order.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FrameJob.h"
#include "TSharedReference.h"
#include "app/RecordingLoader.h"
#include "app/TDemodRun.h"
#include "audio/TReadOptions.h"
#include "cli/score/SymbolScore.h"
#include "coherent/CoherentTypes.h"

// The program's name, first in every message.
inline constexpr const char* DemodProgram = "korvane-demod";

// Exit statuses; a job of several files ends with the worst (largest).
inline constexpr int ExitOk = 0;
inline constexpr int ExitBadValue = 1;   // an option value that is no number, an arithmetic fault
inline constexpr int ExitFileError = 2;  // a file refused, missing, unreadable or unwritable, a failed write

// Which receiver demodulates: the window's (classic, the default) or the
// coherent one that estimates first and demodulates the whole recording.
enum class TReceiver { Classic, Coherent };

// What the coherent receiver is told: every empty hint is estimated.
struct TCoherentSettings {
  coherent::THints Hints;
  bool Differential = false;    // digits are the phase changes from one symbol to the next
  coherent::TEqualizer Equalizer = coherent::TEqualizer::Auto;  // echoes and fading taken out where found
};

struct TDemodSettings {
  TReceiver Receiver = TReceiver::Classic;
  TCoherentSettings Coherent;   // with the coherent receiver
  TRunFields Fields;            // the texts and modulation, as the window's fields hold them
  bool Tracking = false;        // carrier tracking switched on for the whole run
  std::string SymbolsPath;      // the per-symbol CSV log; empty for none
  std::string PlotPrefix;       // the run's pictures as PREFIX-*.png (RunPictures.h); empty for none
  std::shared_ptr<TSharedReference> Reference;  // transmitted digits to score against; none when null
  TScoreSettings Score;         // scoring set-up (Phases follows Fields.ModulIndex)
  bool Resample = false;        // read any recording through the recording reader, converted to 8000 Hz mono 16-bit
  TReadOptions Read;            // the recording reader's channel, I/Q and rate choices
  std::optional<TFrameRequest> Frames;  // frames or text from the digits (--frames); none for the digits
};

// What the coherent receiver found and used.
struct TCoherentOutcome {
  coherent::TEstimate Estimate;     // carrier, rate, phases, pulse, Es/N0 and confidences; Seen when none
  double EvmPercent = 0.0;          // RMS error vector of the decided points
  int Rotation = 0;                 // multiple of 2 pi / M it took off the carrier phase
  std::vector<coherent::TPath> Paths;  // the paths the equalizer saw; empty when it did not run
  std::vector<coherent::TBurstResult> Bursts;  // each transmission's span, values and digits (in Run.Text)
};

struct TDemodOutcome {
  int Status = ExitOk;               // ExitOk, ExitBadValue or ExitFileError
  std::string Message;               // what went wrong, as the window would show it
  std::string Subject;               // the file Message is about when not the recording (reference, log)
  std::vector<std::string> Warnings; // settings the run accepted but cannot use well
  std::string ResultLine;            // the memo's line after the run
  TRunResult Run;                    // counts of the run
  std::int32_t SampleCount = 0;      // samples in the recording
  std::optional<TScore> Score;       // when a reference was given and read
  std::optional<TCoherentOutcome> Coherent;  // with the coherent receiver, once it ran
  std::optional<TFrameOutcome> Frames;       // with --frames, once the digits were framed
};

// The one mapping between the window's modulation index (0, 1, 2) and the
// phase count (2, 4, 8). ModulIndexOf throws std::invalid_argument for any
// other phase count.
int PhasesOf(int modulIndex) noexcept;
int ModulIndexOf(int phases);

// Demodulates one file ("-": standard input). progress (may be empty) gets
// 0..1 after each block. Fourier::FFTSize must be set. With settings.Resample
// the file goes through the recording reader (ReadClassicRecording) instead
// of the classic loader, and clipped samples are a warning; without it, a
// regular file the loader refuses gets RefusalHint's line. The reference is
// asked for as many digits as can be compared with this recording's.
TDemodOutcome DemodulateFile(const std::string& path, const TDemodSettings& settings,
                             const std::function<void(double)>& progress);

// The pieces both receivers' jobs share: a failed outcome with its status,
// message and (when not the recording) the file it is about; the loader's
// error text with the system's words for an error number; and how many
// transmitted digits can ever be compared with the decided ones of a
// recording of sampleCount samples.
void FailOutcome(TDemodOutcome& out, int status, std::string message, std::string subject = {});
// Inside a catch block: the outcome for the exception being handled (a
// loader, reader or system error, a refused value, memory); subject as
// above, path the recording's. Any other exception goes on.
void FailOnException(TDemodOutcome& out, const std::string& subject, const std::string& path);
std::string LoaderErrorText(const EInOutError& e);
std::size_t ComparableDigits(std::int32_t sampleCount, const TScoreSettings& s);
