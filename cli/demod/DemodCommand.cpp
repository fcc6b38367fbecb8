/*
 * Turns argv into either a run's options or a text and exit status, without running anything.
 * CLI11 matches the arguments to options and stores them in a TDemodOptionTexts; MakeDemodOptions
 * then interprets those texts, so syntax and meaning are handled in two separate steps. Help,
 * version and errors all arrive as exceptions, and ParseDemodCommand turns each into a
 * TDemodCommand whose Options are empty.
 */
#include "DemodCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <thread>

#include "KorvaneVersion.h"
#include "cli/options/OptionValue.h"
#include "cli/options/TextOption.h"

namespace {

// Shown by --help after the option list. Adjacent literals join into one string, so each line
// carries its own line end. The limits, defaults and exit statuses are written out by hand here
// and must be kept in step with the code that applies them: 1 is ExitBadValue, 2 is ExitFileError.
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
    "--symbols writes one CSV row per decided symbol and takes a single input file. A link is\n"
    "written through to its target, a device or FIFO directly; a regular file is written under a\n"
    "hidden name beside it and renamed onto it at the end (removed if the run fails or is stopped\n"
    "by Ctrl-C or SIGTERM). With --symbols - standard output holds the CSV alone.\n"
    "--frames hdlc|ax25 prints one line per frame whose check holds instead of the digits, and\n"
    "a count on stderr; --frames psk31 prints the text. --bits and --line say how the digits\n"
    "become bits. --kiss FILE writes every file's frames in KISS, as --symbols writes its file.\n"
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

// Registers every option as text, for MakeDemodOptions to read.
void AddOptions(CLI::App& app, TDemodOptionTexts& t) {
  // A default-constructed TRunFields supplies the defaults shown for the carrier, rate and band,
  // so the help follows that struct when its values change.
  const TRunFields fields;
  // CLI11 keeps references into t until parsing is done, so t must outlive the parse. A
  // default_str only changes what the help shows and does not fill the optional, which lets an
  // omitted option be told from one given with its default value.
  auto text = [&app](const char* name, const char* type, std::optional<std::string>& into, const char* help) {
    return AddTextOption(app, name, type, into, help);
  };
  text("--receiver", "classic|coherent", t.Receiver,
       "classic (the window's receiver) or coherent (estimates, then demodulates the whole recording)")
      ->default_str("classic");
  // Only the flag is recorded here; the four auto values it stands for are not written into the
  // other texts.
  app.add_flag("--auto", t.Auto, "Short for --receiver coherent --freq auto --rate auto --mod auto --pulse auto");
  text("--freq", "HZ", t.Freq, "Carrier frequency, Hz: a number with a point (1800, 1.8e3); coherent receiver: or auto")
      ->default_str(fields.Freq);
  text("--rate", "BAUD", t.Rate, "Symbol rate, baud: a number with a point (200, 187.5); coherent receiver: or auto")
      ->default_str(fields.Rate);
  text("--band", "HZ", t.Band, "Receive filter bandwidth, Hz: a number with a point (400); classic receiver only")
      ->default_str(fields.Band);
  // The default is a literal phase count because TRunFields holds a modulation index instead:
  // index 0 is 2 phases, 1 is 4 and 2 is 8.
  text("--mod", "2|4|8|auto", t.Mod, "Number of phases: exactly 2, 4 or 8; coherent receiver: or auto")->default_str("2");
  app.add_flag("--afc", t.Afc, "Switch carrier tracking on (off by default, as in the window); classic receiver only");
  text("--pulse", "rect|rrc|auto", t.Pulse, "Coherent receiver: the symbol pulse, rect, rrc (root-raised-cosine) or auto");
  text("--rolloff", "A", t.Rolloff, "Coherent receiver: the root-raised-cosine roll-off, above 0 and at most 1");
  app.add_flag("--differential", t.Differential,
               "Coherent receiver: each digit is the phase change from the previous symbol, mod M");
  text("--equalizer", "auto|on|off", t.Equalizer,
       "Coherent receiver: the adaptive equalizer for echoes and fading; auto runs it where the first "
       "decisions show echoes or symbols smeared into their neighbours and keeps it where its points are cleaner")
      ->default_str("auto");
  // With "--reference r.txt a.wav b.wav" the reference list gets r.txt alone and both recordings
  // go to FILE. TakeAll is what permits repeating the option: "--reference r1.txt --reference
  // r2.txt a.wav b.wav" keeps both references in order, where an option expecting one value would
  // otherwise reject the second.
  app.add_option("--reference", t.References,
                 "A file of the transmitted digits to score against; one file per use: once for all "
                 "inputs, or once per input")
      ->type_name("FILE")
      ->expected(1)  // shown as one FILE, as each use takes
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->allow_extra_args(false);  // one file per --reference, so it cannot swallow the inputs
  // Taken from a default TScoreSettings, so the number in the help cannot drift from the one in
  // the struct.
  text("--skip", "N", t.Skip, "Decided symbols left out of the score at the start: a whole number, 0 or more")
      ->default_str(std::to_string(TScoreSettings{}.SkipSymbols));
  text("--symbols", "FILE", t.Symbols,
       "Write every decided symbol as a CSV row to FILE (replaced only when the run succeeds), - for "
       "standard output (then without the digit line); takes a single input file");
  text("--plot", "PREFIX", t.Plot,
       "Write the run's pictures: PREFIX-constellation.png, -eye.png, -spectrum.png, -spectrogram.png "
       "(several files: PREFIX-FILE-...)");
  // Registers the framing options into their own group of texts; the place of this call sets where
  // they appear in the help.
  AddFrameOptions(app, t.Frames);
  app.add_flag("--json", t.Json, "Print one JSON object per file instead of the digits");
  // The default is given in words because it depends on the machine; ParseDemodCommand passes the
  // core count to MakeDemodOptions.
  text("-j,--jobs", "N", t.Jobs, "Files worked on at once: a whole number, 1 or more (default: one per core)");
  app.add_flag("--resample", t.Resample,
               "Read any recording the recording reader takes, converted to 8000 Hz mono 16-bit (see below)");
  text("--channel", "N", t.Channel,
       "With --resample or the coherent receiver: the channel to read, 1 = left (default: a mono "
       "file's one, a stereo file's mean; needed beyond two)");
  app.add_flag("--iq", t.Iq, "Coherent receiver: read a two-channel file as I/Q, channel 1 = I, channel 2 = Q");
  text("--sample-rate", "HZ", t.SampleRate,
       "With --resample or the coherent receiver: the sample rate of a raw recording, Hz");
  text("--format", "TYPE", t.Format,
       "With --resample or the coherent receiver: what the recordings are, whatever their names (standard input "
       "has none): raw I/Q cf32, cs16, cu8, cs8 or a SigMF datatype (ci16_le, rf32_le, ...), or wav, rf64, flac, "
       "ogg, aiff, mp3");
  // A name without dashes makes this positional: arguments that no option takes land here in the
  // order given, which is the order that pairs them with several references. It is not marked as
  // required, so an empty list passes the parser and reaches MakeDemodOptions.
  app.add_option("FILE", t.Files,
                 "Recordings: WAV files, mono, 16-bit, 8000 Hz (any recording the reader takes with --resample or "
                 "the coherent receiver); - for standard input")
      ->type_name("");
}

// Builds a fresh command, so Options is empty and the caller exits with status 1 after printing
// Err.
TDemodCommand Usage(const std::string& message) {
  TDemodCommand command;
  command.Status = ExitBadValue;
  command.Err = UsageErrorText(DemodProgram, message);
  return command;
}

}  // namespace

TDemodCommand ParseDemodCommand(int argc, const char* const* argv) {
  // The name is given explicitly, so the help shows DemodProgram however the program was started.
  CLI::App app{"Demodulates PSK recordings and prints the decided digits, as the window's run does.",
               DemodProgram};
  app.footer(Footer);
  app.set_version_flag("--version", std::string(DemodProgram) + " " + KorvaneVersionText,
                       "Print the program's version and exit");
  // Declared before the parse and in the same scope, because the registered options write into it.
  TDemodOptionTexts texts;
  AddOptions(app, texts);
  TDemodCommand command;
  try {
    app.parse(argc, argv);
    // hardware_concurrency may return 0 when the count is unknown; the maximum turns that into 1
    // job, while 8 cores stay 8. If this call throws, Options has not been assigned.
    command.Options = MakeDemodOptions(texts, std::max(1u, std::thread::hardware_concurrency()));
  } catch (const CLI::CallForVersion& e) {
    command.Out = std::string(e.what()) + "\n";
  } catch (const CLI::Success&) {
    // A help request ends up here. Status keeps its initial ExitOk, as it does for the version.
    command.Out = app.help();
  } catch (const CLI::ParseError& e) {
    return Usage(e.what());
  } catch (const std::invalid_argument& e) {
    return Usage(e.what());
  }
  return command;
}
