#include "DemodOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <thread>

#include "KorvaneVersion.h"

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
    "line ends. Give one --reference for all files, or one per file, in the files' order.\n"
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
    "Exit status: 0 success, 1 a bad option value or an arithmetic fault, 2 a refused,\n"
    "missing or unreadable file or a failed write; with several files, the worst.";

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

  app.add_option("--freq", settings.Fields.Freq, "Carrier frequency, Hz: a number with a point (1800, 1.8e3)")
      ->type_name("HZ")
      ->capture_default_str();
  app.add_option("--rate", settings.Fields.Rate, "Symbol rate, baud: a number with a point (200, 187.5)")
      ->type_name("BAUD")
      ->capture_default_str();
  app.add_option("--band", settings.Fields.Band, "Receive filter bandwidth, Hz: a number with a point (400)")
      ->type_name("HZ")
      ->capture_default_str();
  app.add_option("--mod", phases, "Number of phases: exactly 2, 4 or 8")->type_name("2|4|8")->capture_default_str();
  app.add_flag("--afc", settings.Tracking, "Switch carrier tracking on (off by default, as in the window)");
  app.add_option("--reference", o.References,
                 "A file of the transmitted digits to score against; one file per use: once for all "
                 "inputs, or once per input")
      ->type_name("FILE")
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
                 "With --resample: the channel to read, 1 = left (default: a mono file's one, a stereo file's "
                 "mean; needed beyond two)")
      ->type_name("N");
  app.add_flag("--iq", settings.Read.Iq, "Read a two-channel file as I/Q: channel 1 = I, channel 2 = Q");
  app.add_option("--sample-rate", sampleRate, "With --resample: the sample rate of a raw recording, Hz")
      ->type_name("HZ");
  app.add_option("FILE", o.Files,
                 "Recordings: WAV files, mono, 16-bit, 8000 Hz (any recording with --resample); - for standard input")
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
    if (phases != "2" && phases != "4" && phases != "8")
      throw EUsage{"--mod takes the number of phases, exactly 2, 4 or 8" + Got(phases)};
    settings.Fields.ModulIndex = ModulIndexOf(phases[0] - '0');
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
      if (!settings.Resample) throw EUsage{"--channel chooses the channel --resample reads; give --resample too"};
      settings.Read.Channel = static_cast<int>(*number);
    }
    if (!sampleRate.empty() || app.count("--sample-rate") != 0) {
      const auto hz = PositiveNumber(sampleRate);
      if (!hz) throw EUsage{"--sample-rate takes a rate in Hz, a number above 0" + Got(sampleRate)};
      if (!settings.Resample) throw EUsage{"--sample-rate is the rate of a raw recording --resample reads; give --resample too"};
      settings.Read.SampleRate = *hz;
    }
    if (settings.Read.Iq)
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
