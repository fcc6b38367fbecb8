#include "DemodOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <limits>
#include <thread>

#include "KorvaneVersion.h"
#include "app/FloatText.h"

namespace {

constexpr const char* Footer =
    "FILE is a WAV recording, mono, 16-bit, 8000 Hz; - reads it from standard input, and pipes\n"
    "and FIFOs (<(sox ... -t wav -)) are read to their end. The three numbers are read as the\n"
    "window reads its fields: a point as the decimal separator, an optional exponent.\n"
    "\n"
    "Scoring (--reference): the decided digits are compared with the transmitted ones after\n"
    "the first --skip decided symbols (the receiver's settling time), trying every rotation r\n"
    "(decided = (sent + r) mod M) and every lag from -20 to 200 (decided symbol i against\n"
    "transmitted symbol i + lag); the best pair's symbol error rate is printed on stderr, or\n"
    "in the JSON summary with --json. A second count realigns every 100 symbols (lag moving by\n"
    "at most 8) and reports clock slips, so one slip does not spoil the rest of the count.\n"
    "A reference file holds the digits 0..M-1 as text, optionally followed by blanks and\n"
    "line ends. Give one --reference for all files, or one per file, in the files' order; a\n"
    "reference is read once however many files it scores, so it may be a pipe too.\n"
    "--symbols writes one CSV row per decided symbol and takes a single input file.\n"
    "--json prints one JSON object per file, one per line, instead of the digit lines.\n"
    "\n"
    "--resample reads any recording the recording reader takes: WAV of any rate (4000 to\n"
    "192000 Hz), width and number of channels, RF64, FLAC, Ogg Vorbis and Opus, AIFF, MP3, real\n"
    "SigMF. It takes the one channel of a mono file, the mean of a stereo one or the --channel\n"
    "given, brings it to 8000 Hz with libsoxr, rounds and clips it to 16 bits (the clipped\n"
    "samples are counted in a warning) and runs the receiver on that. I/Q recordings (--iq,\n"
    ".cf32, .cs16, .cu8, complex SigMF) need the coherent receiver.\n"
    "\n"
    "Receivers: --receiver classic (the default) is the window's receiver, bit for bit.\n"
    "--receiver coherent sees the whole recording: it estimates what is not given (--freq,\n"
    "--rate, --mod, --pulse: a value, or auto; --rolloff) and then demodulates; given values\n"
    "are nominal (the carrier is searched within max(300 Hz, 15 % of the rate) of it, the rate\n"
    "within 2 %). A recording of separate transmissions (a satellite's bursts in receiver noise)\n"
    "is cut into them, each estimated and demodulated on its own, its carrier's sweep (Doppler,\n"
    "up to 150 Hz/s) taken out: the line holds their digits with one space between them,\n"
    "--json adds a \"bursts\" array and --symbols a burst column.\n"
    "Unless given, --pulse is auto; --freq, --rate and --mod keep the defaults above.\n"
    "--auto is short for --receiver coherent --freq auto --rate auto --mod auto --pulse auto\n"
    "(values given beside it still count). It reads every recording the reader takes at its\n"
    "own rate, real or I/Q (--channel, --iq, --sample-rate apply; --resample does not).\n"
    "--band and --afc belong to the classic receiver. A recording where the coherent receiver\n"
    "finds no PSK signal gives 'FILE: no PSK signal found (what it saw)', no digits, and exit\n"
    "status 1. Digit k is the angle 2 pi k / M counter-clockwise, up to the rotation the\n"
    "receiver chose (in the JSON summary).\n"
    "\n"
    "Exit status: 0 success, 1 a bad option value, an arithmetic fault or no PSK signal\n"
    "found, 2 a refused, missing or unreadable file or a failed write; with several files,\n"
    "the worst.";

// A usage error: what is wrong and what the option takes.
struct EUsage {
  std::string Text;
};

// A whole number written as plain decimal digits (no sign, no blanks), at
// most max; none for anything else.
std::optional<unsigned long long> WholeNumber(const std::string& text, unsigned long long max) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

// A finite number above 0 written in full (1800, 2.4e6); none for anything else.
std::optional<double> PositiveNumber(const std::string& text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !(value > 0.0) ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string Got(const std::string& text) { return "; got '" + text + "'"; }

constexpr const char* kAuto = "auto";
constexpr const char* kNeedsCoherent = " needs the coherent receiver (--receiver coherent or --auto)";

// A positive finite number as the window reads its fields, or none for "auto".
std::optional<double> HintValue(const std::string& text, const std::string& rule) {
  if (text == kAuto) return std::nullopt;
  try {
    const double v = StrToFloat(text);
    if (std::isfinite(v) && v > 0.0) return v;
  } catch (const EConvertError&) {
  }
  throw EUsage{rule + Got(text)};
}

// The coherent receiver's hints from the option texts.
void ReadCoherentHints(const std::string& freq, const std::string& rate, const std::string& phases,
                       const std::string& pulse, const std::string& rolloff, TCoherentSettings& out) {
  out.Hints.CarrierHz = HintValue(freq, "--freq takes the carrier frequency in Hz, a number with a point, or auto");
  out.Hints.SymbolRate = HintValue(rate, "--rate takes the symbol rate in baud, a number with a point, or auto");
  if (phases != kAuto) out.Hints.Phases = phases[0] - '0';
  if (pulse == "rect") out.Hints.Pulse = coherent::TPulse::Rect;
  if (pulse == "rrc") out.Hints.Pulse = coherent::TPulse::RootRaisedCosine;
  if (!rolloff.empty()) {
    if (pulse == "rect") throw EUsage{"--rolloff belongs to the root-raised-cosine pulse, not --pulse rect"};
    const auto a = rolloff == kAuto ? std::nullopt : HintValue(rolloff, "--rolloff takes the roll-off, above 0 and at most 1");
    if (a && *a > 1.0) throw EUsage{"--rolloff takes the roll-off, above 0 and at most 1" + Got(rolloff)};
    out.Hints.Rolloff = a;
  }
}

}  // namespace

TDemodCommand ParseDemodCommand(int argc, const char* const* argv) {
  CLI::App app{"Demodulates PSK recordings and prints the decided digits, as the window's run does.",
               DemodProgram};
  app.footer(Footer);
  app.set_version_flag("--version", std::string(DemodProgram) + " " + KorvaneVersionText,
                       "Print the program's version and exit");
  TDemodOptions o;
  TDemodSettings& settings = o.Settings;
  std::string phases = "2", skip = std::to_string(settings.Score.SkipSymbols), jobs, channel, sampleRate;
  std::string receiver = "classic", pulse = kAuto, rolloff;
  bool automatic = false;

  app.add_option("--receiver", receiver,
                 "classic (the window's receiver) or coherent (estimates, then demodulates the whole recording)")
      ->type_name("classic|coherent")
      ->capture_default_str();
  app.add_flag("--auto", automatic, "Short for --receiver coherent --freq auto --rate auto --mod auto --pulse auto");
  app.add_option("--freq", settings.Fields.Freq,
                 "Carrier frequency, Hz: a number with a point (1800, 1.8e3); coherent receiver: or auto")
      ->type_name("HZ")
      ->capture_default_str();
  app.add_option("--rate", settings.Fields.Rate,
                 "Symbol rate, baud: a number with a point (200, 187.5); coherent receiver: or auto")
      ->type_name("BAUD")
      ->capture_default_str();
  app.add_option("--band", settings.Fields.Band,
                 "Receive filter bandwidth, Hz: a number with a point (400); classic receiver only")
      ->type_name("HZ")
      ->capture_default_str();
  app.add_option("--mod", phases, "Number of phases: exactly 2, 4 or 8; coherent receiver: or auto")
      ->type_name("2|4|8|auto")
      ->capture_default_str();
  app.add_flag("--afc", settings.Tracking,
               "Switch carrier tracking on (off by default, as in the window); classic receiver only");
  app.add_option("--pulse", pulse, "Coherent receiver: the symbol pulse, rect, rrc (root-raised-cosine) or auto")
      ->type_name("rect|rrc|auto");
  app.add_option("--rolloff", rolloff, "Coherent receiver: the root-raised-cosine roll-off, above 0 and at most 1")
      ->type_name("A");
  app.add_flag("--differential", settings.Coherent.Differential,
               "Coherent receiver: each digit is the phase change from the previous symbol, mod M");
  app.add_option("--reference", o.References,
                 "A file of the transmitted digits to score against; one file per use: once for all "
                 "inputs, or once per input")
      ->type_name("FILE")
      ->expected(1)  // shown as one FILE, as each use takes
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->allow_extra_args(false);  // one file per --reference, so it cannot swallow the inputs
  app.add_option("--skip", skip, "Decided symbols left out of the score at the start: a whole number, 0 or more")
      ->type_name("N")
      ->capture_default_str();
  app.add_option("--symbols", settings.SymbolsPath,
                 "Write every decided symbol as a CSV row to FILE (replaced only when the run succeeds); "
                 "takes a single input file")
      ->type_name("FILE");
  app.add_flag("--json", o.Json, "Print one JSON object per file instead of the digits");
  app.add_option("-j,--jobs", jobs, "Files worked on at once: a whole number, 1 or more (default: one per core)")
      ->type_name("N");
  app.add_flag("--resample", settings.Resample,
               "Read any recording the recording reader takes, converted to 8000 Hz mono 16-bit (see below)");
  app.add_option("--channel", channel,
                 "With --resample or the coherent receiver: the channel to read, 1 = left (default: a mono "
                 "file's one, a stereo file's mean; needed beyond two)")
      ->type_name("N");
  app.add_flag("--iq", settings.Read.Iq,
               "Coherent receiver: read a two-channel file as I/Q, channel 1 = I, channel 2 = Q");
  app.add_option("--sample-rate", sampleRate,
                 "With --resample or the coherent receiver: the sample rate of a raw recording, Hz")
      ->type_name("HZ");
  app.add_option("FILE", o.Files,
                 "Recordings: WAV files, mono, 16-bit, 8000 Hz (any recording the reader takes with --resample or "
                 "the coherent receiver); - for standard input")
      ->type_name("");

  TDemodCommand command;
  try {
    try {
      app.parse(argc, argv);
    } catch (const CLI::Success&) {
      throw;
    } catch (const CLI::ParseError& e) {
      throw EUsage{e.what()};
    }
    if (o.Files.empty()) throw EUsage{"no recording given: name one or more WAV files, or - for standard input"};
    if (receiver != "classic" && receiver != "coherent")
      throw EUsage{"--receiver takes classic or coherent" + Got(receiver)};
    if (automatic && app.count("--receiver") != 0 && receiver == "classic")
      throw EUsage{"--auto is the coherent receiver's; it cannot go with --receiver classic"};
    if (automatic) {
      receiver = "coherent";
      if (app.count("--freq") == 0) settings.Fields.Freq = kAuto;
      if (app.count("--rate") == 0) settings.Fields.Rate = kAuto;
      if (app.count("--mod") == 0) phases = kAuto;
    }
    const bool coherent = receiver == "coherent";
    if (!coherent) {
      for (const char* coherentOnly : {"--pulse", "--rolloff", "--differential"})
        if (app.count(coherentOnly) != 0) throw EUsage{std::string(coherentOnly) + kNeedsCoherent};
      const std::pair<const char*, const std::string*> autoable[] = {
          {"--freq", &settings.Fields.Freq}, {"--rate", &settings.Fields.Rate}, {"--mod", &phases}};
      for (const auto& [option, text] : autoable)
        if (*text == kAuto) throw EUsage{std::string(option) + " auto" + kNeedsCoherent};
    }
    if (phases != "2" && phases != "4" && phases != "8" && !(coherent && phases == kAuto))
      throw EUsage{std::string("--mod takes the number of phases, exactly 2, 4 or 8") +
                   (coherent ? ", or auto" : "") + Got(phases)};
    if (coherent) {
      settings.Receiver = TReceiver::Coherent;
      if (app.count("--band") != 0)
        throw EUsage{"--band belongs to the classic receiver; the coherent receiver finds the band itself"};
      if (app.count("--afc") != 0)
        throw EUsage{"--afc belongs to the classic receiver; the coherent receiver follows the carrier itself"};
      if (settings.Resample)
        throw EUsage{"--resample belongs to the classic receiver; the coherent receiver reads any recording at its own rate"};
      if (pulse != "rect" && pulse != "rrc" && pulse != kAuto)
        throw EUsage{"--pulse takes rect, rrc or auto" + Got(pulse)};
      ReadCoherentHints(settings.Fields.Freq, settings.Fields.Rate, phases, pulse, rolloff, settings.Coherent);
    }
    if (phases != kAuto) settings.Fields.ModulIndex = ModulIndexOf(phases[0] - '0');
    const auto skipped = WholeNumber(skip, std::numeric_limits<int>::max());
    if (!skipped) throw EUsage{"--skip takes a whole number of symbols, 0 or more" + Got(skip)};
    settings.Score.SkipSymbols = static_cast<int>(*skipped);
    if (jobs.empty() && app.count("--jobs") == 0) {
      o.Jobs = std::max(1u, std::thread::hardware_concurrency());
    } else {
      const auto count = WholeNumber(jobs, std::numeric_limits<unsigned>::max());
      if (!count || *count == 0) throw EUsage{"-j/--jobs takes a whole number of files, 1 or more" + Got(jobs)};
      o.Jobs = static_cast<unsigned>(*count);
    }
    if (app.count("--symbols") != 0 && settings.SymbolsPath.empty())
      throw EUsage{"--symbols takes a file name; got an empty one"};
    if (!settings.SymbolsPath.empty() && o.Files.size() != 1)
      throw EUsage{"--symbols takes a single input file; got " + std::to_string(o.Files.size())};
    if (std::any_of(o.References.begin(), o.References.end(), [](const std::string& r) { return r.empty(); }))
      throw EUsage{"--reference takes a file name; got an empty one"};
    if (!channel.empty() || app.count("--channel") != 0) {
      const auto number = WholeNumber(channel, std::numeric_limits<int>::max());
      if (!number || *number == 0) throw EUsage{"--channel takes a channel number, 1 or more" + Got(channel)};
      if (!settings.Resample && !coherent)
        throw EUsage{"--channel chooses the channel --resample reads; give --resample too"};
      settings.Read.Channel = static_cast<int>(*number);
    }
    if (!sampleRate.empty() || app.count("--sample-rate") != 0) {
      const auto hz = PositiveNumber(sampleRate);
      if (!hz) throw EUsage{"--sample-rate takes a rate in Hz, a number above 0" + Got(sampleRate)};
      if (!settings.Resample && !coherent)
        throw EUsage{"--sample-rate is the rate of a raw recording --resample reads; give --resample too"};
      settings.Read.SampleRate = *hz;
    }
    if (settings.Read.Iq && !coherent)
      throw EUsage{"--iq reads I/Q recordings, which need the coherent receiver; this receiver takes real signals only"};
    if (o.References.size() > 1 && o.References.size() != o.Files.size())
      throw EUsage{"--reference: give one for all files or one per file; got " +
                   std::to_string(o.References.size()) + " for " + std::to_string(o.Files.size()) + " files"};
  } catch (const CLI::CallForVersion& e) {
    command.Out = std::string(e.what()) + "\n";
    return command;
  } catch (const CLI::Success&) {
    command.Out = app.help();
    return command;
  } catch (const EUsage& e) {
    command.Status = ExitBadValue;
    command.Err = std::string(DemodProgram) + ": " + e.Text + "\nRun '" + DemodProgram +
                  " --help' to see what each option takes.\n";
    return command;
  }
  command.Options = std::move(o);
  return command;
}
