/*
 * Turns the typed option texts into the settings of a run, stopping at the first value or
 * combination that does not fit by throwing std::invalid_argument. MakeDemodOptions works on its
 * own copy of the texts: ReadReceiver first settles which receiver runs and fills in what --auto
 * implies, and that choice then selects ReadClassic or ReadCoherent and steers ReadInput. The
 * remaining readers each fill their part of the same TDemodOptions. Because the first refusal ends
 * the work, the order of the checks also decides which message the user sees when several options
 * are wrong.
 */
#include "DemodOptions.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "audio/TReadOptions.h"
#include "audio/TRecordingInfo.h"
#include "audio/TSampleType.h"
#include "cli/options/OptionValue.h"

namespace {

constexpr std::string_view kAuto = "auto";
constexpr const char* kNeedsCoherent = " needs the coherent receiver (--receiver coherent or --auto)";

// Never returns, so the code after a check may rely on the condition it tested.
[[noreturn]] void Refuse(const std::string& message) { throw std::invalid_argument(message); }

// Standard input can feed one reader only: a second "-" would find it empty.
void CheckStandardInput(const TDemodOptionTexts& t) {
  std::vector<std::string> uses;
  for (const std::string& f : t.Files)
    if (f == "-") uses.emplace_back("a recording");
  for (const std::string& r : t.References)
    if (r == "-") uses.emplace_back("--reference");
  if (uses.size() < 2) return;
  std::string list;
  // The last use is joined with "and", the ones between with commas: two "-" recordings and a "-"
  // reference give "a recording, a recording and --reference".
  for (std::size_t i = 0; i < uses.size(); ++i) list += (i == 0 ? "" : i + 1 == uses.size() ? " and " : ", ") + uses[i];
  Refuse("- (standard input) can be read only once; it is given as " + list);
}

// The receiver, with what --auto leaves to estimate written into the texts.
bool ReadReceiver(TDemodOptionTexts& t) {
  // The word's index is the answer: 0 is classic, 1 is coherent. Without --receiver the result is
  // false, so classic is the default.
  bool coherent = t.Receiver && ParseWordOption("--receiver", *t.Receiver, {"classic", "coherent"}, "classic or coherent") == 1;
  if (t.Auto) {
    if (t.Receiver && !coherent) Refuse("--auto is the coherent receiver's; it cannot go with --receiver classic");
    coherent = true;
    // Only absent texts are filled, so --auto --freq 1800.0 still fixes the carrier and estimates
    // the rest. Without --auto an absent --freq or --rate stays absent, and ReadCoherent then
    // takes the fields' default as the nominal value.
    for (std::optional<std::string>* text : {&t.Freq, &t.Rate, &t.Mod})
      if (!*text) *text = kAuto;
  }
  return coherent;
}

// The number of phases: 2, 4 or 8, or (coherent) none for auto.
std::optional<int> ReadPhases(const std::optional<std::string>& text, bool coherent) {
  if (!text) return 2;
  if (coherent && *text == kAuto) return std::nullopt;
  // In the coherent list "auto" serves the check of the words only; its index 3 is not reached,
  // since that word has returned above.
  const std::size_t i = coherent ? ParseWordOption("--mod", *text, {"2", "4", "8", kAuto}, "2, 4 or 8, or auto")
                                 : ParseWordOption("--mod", *text, {"2", "4", "8"}, "2, 4 or 8");
  // The index becomes the phase count by shifting: 0 gives 2, 1 gives 4 and 2 gives 8. The words
  // must therefore stay in this order.
  return 2 << i;
}

// The classic receiver: the three numbers as the window's fields hold them,
// checked here as its run will read them.
void ReadClassic(const TDemodOptionTexts& t, TDemodSettings& s) {
  // Refused rather than ignored, so that nobody believes an option took effect that this receiver
  // does not read.
  const std::pair<const char*, bool> coherentOnly[] = {
      {"--pulse", t.Pulse.has_value()}, {"--rolloff", t.Rolloff.has_value()}, {"--differential", t.Differential},
      {"--equalizer", t.Equalizer.has_value()}};
  for (const auto& [option, given] : coherentOnly)
    if (given) Refuse(std::string(option) + kNeedsCoherent);
  const std::pair<const char*, const std::optional<std::string>*> autoable[] = {
      {"--freq", &t.Freq}, {"--rate", &t.Rate}, {"--mod", &t.Mod}};
  // Has to come before the values are parsed: "auto" would otherwise be refused as a malformed
  // number or word, without the hint that the other receiver accepts it.
  for (const auto& [option, text] : autoable)
    if (*text && **text == kAuto) Refuse(std::string(option) + " auto" + kNeedsCoherent);
  // The dereference holds because ReadPhases returns none only when called for the coherent
  // receiver.
  s.Fields.ModulIndex = ModulIndexOf(*ReadPhases(t.Mod, false));
  // Three parallel arrays: entry i of fields, texts and allowed must speak of the same option.
  const std::pair<const char*, std::string*> fields[] = {
      {"--freq", &s.Fields.Freq}, {"--rate", &s.Fields.Rate}, {"--band", &s.Fields.Band}};
  const std::optional<std::string>* texts[] = {&t.Freq, &t.Rate, &t.Band};
  const char* allowed[] = {"the carrier frequency in Hz, a number with a point (1800, 1800.5, 1.8e3)",
                           "the symbol rate in baud, a number with a point (200, 187.5)",
                           "the receive filter bandwidth in Hz, a number with a point (400)"};
  for (std::size_t i = 0; i < 3; ++i) {
    // An absent option leaves the field at its default text.
    if (!*texts[i]) continue;
    ParseFieldOption(fields[i].first, **texts[i], allowed[i]);
    *fields[i].second = **texts[i];  // kept as text: the run reads it as the window does
  }
  s.Tracking = t.Afc;
}

// A coherent receiver's value: a number above 0 in the fields' form, or none for auto.
std::optional<double> ReadHint(const char* option, const std::string& text, const std::string& allowed) {
  // None means the value is left to be estimated, not that it is missing.
  if (text == kAuto) return std::nullopt;
  const double v = ParseFieldOption(option, text, allowed);
  // Written as a negation so that a NaN is refused along with 0 and negative numbers.
  if (!(v > 0.0)) RefuseOptionValue(option, text, allowed);
  return v;
}

// The coherent receiver: nominal values and what to estimate.
void ReadCoherent(const TDemodOptionTexts& t, TDemodSettings& s) {
  s.Receiver = TReceiver::Coherent;
  const std::optional<int> phases = ReadPhases(t.Mod, true);
  if (t.Band) Refuse("--band belongs to the classic receiver; the coherent receiver finds the band itself");
  if (t.Afc) Refuse("--afc belongs to the classic receiver; the coherent receiver follows the carrier itself");
  if (t.Resample)
    Refuse("--resample belongs to the classic receiver; the coherent receiver reads any recording at its own rate");
  coherent::THints& h = s.Coherent.Hints;
  // Index 2 stands for auto, given or by default, and leaves the pulse hint as it was. Only 0 and
  // 1 set one.
  const std::size_t pulse = t.Pulse ? ParseWordOption("--pulse", *t.Pulse, {"rect", "rrc", kAuto}, "rect, rrc or auto") : 2;
  if (pulse == 0) h.Pulse = coherent::TPulse::Rect;
  if (pulse == 1) h.Pulse = coherent::TPulse::RootRaisedCosine;
  // Copied into the fields before parsing, so the hints below and the settings shown in the JSON
  // summary come from the same text, whether typed, default or "auto".
  if (t.Freq) s.Fields.Freq = *t.Freq;
  if (t.Rate) s.Fields.Rate = *t.Rate;
  // The carrier's sign and range are the recording's to judge: an I/Q
  // recording's offset may be 0 or negative, a real one's may not.
  if (s.Fields.Freq != kAuto)
    h.CarrierHz = ParseFieldOption("--freq", s.Fields.Freq,
                                   "the carrier frequency in Hz (for I/Q the offset, either sign), a number with a "
                                   "point, or auto");
  h.SymbolRate = ReadHint("--rate", s.Fields.Rate, "the symbol rate in baud, a number with a point, or auto");
  h.Phases = phases;
  // With --mod auto there is no count to convert, and the field keeps its default index.
  if (phases) s.Fields.ModulIndex = ModulIndexOf(*phases);
  if (t.Rolloff) {
    // Only an explicit rect conflicts. With the pulse on auto a roll-off is accepted, as the pulse
    // may still turn out to be root-raised-cosine.
    if (pulse == 0) Refuse("--rolloff belongs to the root-raised-cosine pulse, not --pulse rect");
    const std::string allowed = "the roll-off, above 0 and at most 1, or auto";
    h.Rolloff = ReadHint("--rolloff", *t.Rolloff, allowed);
    // ReadHint checks the lower bound only. 0.35 and 1.0 pass, 1.2 is refused here, and auto has
    // no value to compare.
    if (h.Rolloff && *h.Rolloff > 1.0) RefuseOptionValue("--rolloff", *t.Rolloff, allowed);
  }
  s.Coherent.Differential = t.Differential;
  // The word's index is cast straight to the enum, so the list must keep the order of TEqualizer's
  // enumerators.
  if (t.Equalizer)
    s.Coherent.Equalizer = static_cast<coherent::TEqualizer>(
        ParseWordOption("--equalizer", *t.Equalizer, {"off", "on", "auto"}, "auto, on or off"));
}

// --format: a raw sample type, or the audio container the file must be.
void ReadFormat(const TDemodOptionTexts& t, bool coherent, TReadOptions& read) {
  // The caller must have seen that --format is given. Container names are tried first and return
  // early, so the I/Q checks below concern raw types only; --format wav with --iq passes.
  const std::string& text = *t.Format;
  static constexpr std::string_view Containers[] = {"wav", "rf64", "flac", "ogg", "aiff", "mp3"};
  for (std::string_view c : Containers)
    if (text == c) {
      read.Container = text;
      return;
    }
  const auto type = RawSampleType(text);
  if (!type)
    RefuseOptionValue("--format", text,
                      "cf32, cs16, cu8 or cs8 (raw I/Q), a SigMF datatype (ci16_le, rf32_le, ...), or wav, rf64, "
                      "flac, ogg, aiff or mp3");
  if (type->Complex && !coherent)
    Refuse("--format " + text + " is I/Q, which needs the coherent receiver (--receiver coherent or --auto)");
  if (type->Complex && t.Channel) Refuse("--channel does not go with --format " + text + ": I/Q data has one channel");
  if (type->Complex && t.Iq) Refuse("--iq reads a two-channel file as I/Q; --format " + text + " is I/Q already");
  read.RawType = text;
}

// How the recording reader reads the files.
void ReadInput(const TDemodOptionTexts& t, bool coherent, TDemodSettings& s) {
  s.Resample = t.Resample;
  // ReadCoherent has already refused --resample, so at this point at most one of the two is true.
  const bool reader = s.Resample || coherent;
  if (t.Channel) {
    // The value is parsed before the check for a reader, so a malformed number is reported as such
    // even when --resample is missing too.
    s.Read.Channel = static_cast<int>(ParseWholeOption("--channel", *t.Channel, 1, std::numeric_limits<int>::max(),
                                                       "a channel number, 1 or more"));
    if (!reader) Refuse("--channel chooses the channel --resample reads; give --resample too");
  }
  if (t.SampleRate) {
    // I/Q from a radio comes up to MaxIqSampleRate (the coherent receiver's
    // front end brings it down); the classic receiver takes real sound only.
    const double most = coherent ? MaxIqSampleRate : MaxSampleRate;
    s.Read.SampleRate = ParseRealOption(
        "--sample-rate", *t.SampleRate, MinSampleRate, most,
        "a rate from " + RateText(MinSampleRate) + " to " + RateText(most) +
            (coherent ? " (above " + RateText(MaxSampleRate) + " for I/Q only)" : std::string()));
    if (!reader) Refuse("--sample-rate is the rate of a raw recording --resample reads; give --resample too");
  }
  if (t.Iq) {
    if (!coherent)
      Refuse("--iq reads I/Q recordings, which need the coherent receiver; this receiver takes real signals only");
    if (t.Channel) Refuse("--channel does not go with --iq: I and Q are channels 1 and 2");
    s.Read.Iq = true;
  }
  if (t.Format) {
    if (!reader) Refuse("--format names the recording --resample reads; give --resample too");
    ReadFormat(t, coherent, s.Read);
  }
}

void ReadScoring(const TDemodOptionTexts& t, TDemodOptions& o) {
  if (t.Skip)
    o.Settings.Score.SkipSymbols = static_cast<int>(ParseWholeOption(
        "--skip", *t.Skip, 0, std::numeric_limits<int>::max(), "a whole number of symbols, 0 or more"));
  for (const std::string& r : t.References) CheckFileNameOption("--reference", r, "a file name, or - for standard input");
  // With three files, one reference serves them all and three go one to each, while two are
  // refused because nothing says which file goes without.
  if (t.References.size() > 1 && t.References.size() != t.Files.size())
    Refuse("--reference: give one for all files or one per file; got " + std::to_string(t.References.size()) + " for " +
           std::to_string(t.Files.size()) + " files");
  o.References = t.References;
}

void ReadOutputs(const TDemodOptionTexts& t, unsigned jobsByDefault, TDemodOptions& o) {
  o.Json = t.Json;
  o.Jobs = t.Jobs ? static_cast<unsigned>(ParseWholeOption("--jobs", *t.Jobs, 1, std::numeric_limits<unsigned>::max(),
                                                           "a whole number of files, 1 or more"))
                  : jobsByDefault;
  if (t.Plot) {
    CheckFileNameOption("--plot", *t.Plot, "a file name prefix");
    o.Settings.PlotPrefix = *t.Plot;
  }
  // Everything below concerns --symbols, so settings for other options belong above this return.
  if (!t.Symbols) return;
  CheckFileNameOption("--symbols", *t.Symbols, "a file name, or - for standard output");
  // The path names one CSV, which cannot hold the symbols of several recordings.
  if (t.Files.size() != 1) Refuse("--symbols takes a single input file; got " + std::to_string(t.Files.size()));
  if (*t.Symbols == "-") {
    if (t.Json) Refuse("the symbols and the JSON summary cannot both go to standard output");
    o.Digits = false;  // standard output holds the CSV alone; its digit column has the digits
  }
  o.Settings.SymbolsPath = *t.Symbols;
}

}  // namespace

TDemodOptions MakeDemodOptions(const TDemodOptionTexts& texts, unsigned jobsByDefault) {
  // A copy, because ReadReceiver writes "auto" into the texts and the caller's are const.
  TDemodOptionTexts t = texts;
  if (t.Files.empty()) Refuse("no recording given: name one or more WAV files, or - for standard input");
  // Must run before the other readers, which see the filled-in texts and need to know the
  // receiver.
  const bool coherent = ReadReceiver(t);
  TDemodOptions o;
  o.Files = t.Files;
  if (coherent)
    ReadCoherent(t, o.Settings);
  else
    ReadClassic(t, o.Settings);
  ReadScoring(t, o);
  ReadOutputs(t, jobsByDefault, o);
  ReadInput(t, coherent, o.Settings);
  CheckStandardInput(t);
  // The fallback "2" has to match the default in ReadPhases. Under --auto the text is already
  // "auto" unless --mod was given.
  o.Settings.Frames = ReadFrameOptions(t.Frames, t.Mod.value_or("2"));
  return o;
}
