#include "DemodOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <sstream>
#include <thread>

namespace {

constexpr const char* Footer =
    "Scoring (--reference): the decided digits are compared with the transmitted ones after\n"
    "the first --skip decided symbols (the receiver's settling time), trying every rotation r\n"
    "(decided = (sent + r) mod M) and every lag from -20 to 200 (decided symbol i against\n"
    "transmitted symbol i + lag); the best pair's symbol error rate is printed on stderr, or\n"
    "in the JSON summary with --json. A second count realigns every 100 symbols (lag moving by\n"
    "at most 8) and reports clock slips, so one slip does not spoil the rest of the count.\n"
    "Give one reference for all files, or one per file.\n"
    "--symbols writes one CSV row per decided symbol and takes a single input file.\n"
    "--json prints one JSON object per file, one per line, instead of the digit lines.\n"
    "--resample reads any recording the recording reader takes (WAV of any rate, width and\n"
    "channels, FLAC, Ogg Vorbis and Opus, AIFF, MP3, SigMF; '-' for standard input): one\n"
    "channel, or the mean of two, brought to 8000 Hz by libsoxr, rounded and clipped to 16 bits\n"
    "(the clipped samples are counted on stderr). Without it only mono 16-bit 8000 Hz WAV is read.";

}  // namespace

TDemodCommand ParseDemodCommand(int argc, const char* const* argv) {
  CLI::App app{"Demodulates PSK recordings (mono, 16-bit, 8000 Hz WAV) and prints the decided digits."};
  app.footer(Footer);
  TDemodOptions o;
  TDemodSettings& settings = o.Settings;
  int phases = 2;
  o.Jobs = std::max(1u, std::thread::hardware_concurrency());

  app.add_option("--freq", settings.Fields.Freq, "Carrier frequency, Hz")->capture_default_str();
  app.add_option("--rate", settings.Fields.Rate, "Symbol rate, baud")->capture_default_str();
  app.add_option("--band", settings.Fields.Band, "Receive filter bandwidth, Hz")->capture_default_str();
  app.add_option("--mod", phases, "Phases: 2, 4 or 8")->check(CLI::IsMember({2, 4, 8}))->capture_default_str();
  app.add_flag("--afc", settings.Tracking, "Switch carrier tracking on");
  app.add_option("--reference", o.References, "Transmitted digits to score against (once, or once per input)")
      ->allow_extra_args(false);  // one file per --reference, so it cannot swallow the inputs
  app.add_option("--skip", settings.Score.SkipSymbols, "Decided symbols left out of the score at the start")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--symbols", settings.SymbolsPath, "Write every decided symbol to this CSV file");
  app.add_flag("--json", o.Json, "Print a JSON summary per file instead of the digits");
  app.add_option("-j,--jobs", o.Jobs, "Files worked on at once (default: all cores)")->check(CLI::PositiveNumber);
  auto* resample = app.add_flag("--resample", settings.Resample,
                                "Read any recording, converted to 8000 Hz mono 16-bit (see below)");
  auto* channel = app.add_option("--channel", settings.Read.Channel,
                                 "With --resample: the channel to read, 1 = left (needed beyond two channels)")
                      ->check(CLI::PositiveNumber)
                      ->needs(resample);
  app.add_flag("--iq", settings.Read.Iq, "Read a two-channel file as I/Q: channel 1 = I, channel 2 = Q")
      ->excludes(channel);
  app.add_option("--sample-rate", settings.Read.SampleRate, "With --resample: the rate of a raw recording, Hz")
      ->check(CLI::PositiveNumber)
      ->needs(resample);
  app.add_option("files", o.Files, "Recordings to demodulate")->required();

  TDemodCommand command;
  try {
    app.parse(argc, argv);
    if (!o.References.empty() && o.References.size() != 1 && o.References.size() != o.Files.size())
      throw CLI::ValidationError("--reference", "give one reference for all files or one per file");
    if (!settings.SymbolsPath.empty() && o.Files.size() != 1)
      throw CLI::ValidationError("--symbols", "takes exactly one input file");
    if (settings.Read.Iq)
      throw CLI::ValidationError("--iq", "I/Q recordings need the coherent receiver; this one takes real signals only");
  } catch (const CLI::ParseError& e) {
    std::ostringstream out, err;
    const int code = app.exit(e, out, err);
    command.Status = code == 0 ? ExitOk : ExitBadValue;  // --help succeeds; any other parse error is a bad option
    command.Out = out.str();
    command.Err = err.str();
    return command;
  }
  settings.Fields.ModulIndex = ModulIndexOf(phases);
  command.Options = std::move(o);
  return command;
}
