// korvane-gen: writes a PSK test recording and, on request, the transmitted
// digits for scoring.

#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "KorvaneVersion.h"
#include "cli/gen/FrameGenOptions.h"
#include "cli/gen/GenJob.h"
#include "cli/options/OptionValue.h"
#include "cli/options/TextOption.h"
#include "synth/GenRun.h"
#include "synth/TOutputFile.h"

namespace {

// Both noise formulas hold sigma^2 per real sample. With the defaults (A = 8000, Fs = 8000, Rs =
// 200, no clock error) and 10 dB, the real-signal formula gives 8000^2 * 8000 / (4 * 200 * 10) =
// 64e6, so sigma is 8000 sample units, as large as the amplitude. A symbol is then 8000 / 200 = 40
// samples long, and with no lead and no timing offset symbol 0 is centred at sample 20.
constexpr const char* Footer =
    "The signal section (--seconds or --samples) comes after --lead seconds of silence and before\n"
    "--trail seconds of it; silence carries the noise alone. Symbol k is centred at sample\n"
    "round(lead * Fs) + (timing + k + 1/2) * Fs / Rs', where Rs' = Rs * (1 + ppm * 1e-6), and\n"
    "with --pulse rrc shaped by a root-raised-cosine pulse scaled so the signal's mean power\n"
    "stays A^2/2.\n"
    "\n"
    "Es/N0 is the energy of one symbol of the noiseless signal over the noise density, with\n"
    "Es = (A^2/2) * (Fs/Rs'), the mean power A^2/2 times the samples per symbol, and\n"
    "N0/2 = sigma^2, the variance per sample of the real white Gaussian noise; so\n"
    "sigma^2 = A^2 * Fs / (4 * Rs' * 10^(EsN0/10)), A the amplitude, Fs the sample rate.\n"
    "With --iq the baseband signal A*exp(j...) has mean power A^2 and N0 = 2*sigma^2 is the\n"
    "complex noise's variance per sample: I and Q each have sigma^2 = A^2 * Fs / (2 * Rs' * 10^(EsN0/10)).\n"
    "\n"
    "Formats: 16-bit ones (wav16, flac) hold the samples rounded to integers (ties to even) and\n"
    "clipped; wav24, wav32, float and cf32 hold the value / 32768 (full scale 1.0). wav16 at\n"
    "8000 Hz on one channel is the receiver's canonical file (a 44-byte header, then the samples).\n"
    "With --channels N the signal is on --signal-channel (1 by default) and the other channels are\n"
    "silent, so the mean of all channels keeps Es/N0; 'all' puts the same signal and noise on every\n"
    "channel. --iq writes I on channel 1 and Q on channel 2, or raw interleaved float32 pairs when\n"
    "the name ends in .cf32 (or with --format cf32).\n"
    "\n"
    "A pass (--bursts, --doppler-rate, --pass-doppler, --frequency-step, --passband): bursts after\n"
    "the first start at a random symbol phase and carrier phase; the carrier is fc + offset plus the\n"
    "sweep, r * (t - T/2) for a ramp, P * x / sqrt(1 + x^2) with x = (t - T/2) * |r| / P for an S-curve\n"
    "(r = -4 P / T when no rate is given), plus the step from its time on. --digits then holds the\n"
    "bursts' digits joined.\n"
    "\n"
    "Exit status: 0 done, 1 a bad option value, 2 an output that could not be written.";

// A write that failed: exit status 2.
int WriteFailed(const TWriteError& e) {
  // The status is returned rather than passed to an exit call, so PrintOut and main hand it on and
  // the destructors on the way still run.
  std::cerr << "korvane-gen: write error: " << e.what() << '\n';
  return 2;
}

// Help and version on standard output, every write checked like a
// recording's.
int PrintOut(const std::string& text) {
  try {
    TOutputFile out("-");
    out.Write(text.data(), text.size());
    // Write and Commit are both inside the try, so a TWriteError from either becomes status 2; 0
    // is returned only once both have gone through.
    out.Commit();
    return 0;
  } catch (const TWriteError& e) {
    return WriteFailed(e);
  }
}

}  // namespace

// Options are first gathered as text, then turned into one TGenJob, and only then run. The two try
// blocks keep these phases apart: errors in the options are worded by UsageErrorText, errors in
// the run are printed as they are.
int main(int argc, char** argv) {
  CLI::App app{"Writes a recording of random PSK symbols on a carrier (by default mono, 16-bit, 8000 Hz WAV).",
               "korvane-gen"};
  // The help of --channel points to a description "below" that Footer does not hold itself, so the
  // text goes through WithChannelHelp before it is set.
  app.footer(WithChannelHelp(Footer));
  app.set_version_flag("--version", std::string("korvane-gen ") + KorvaneVersionText,
                       "Print the program's version and exit");
  // The options keep references to these fields and fill them during app.parse, so t has to be
  // declared before the options and outlive the parse. An optional left empty can stand for an
  // option that was not given.
  TGenOptionTexts t;
  // Every value is taken as text and checked by MakeGenJob, whose messages say what is allowed.
  auto text = [&app](const char* name, const char* type, std::optional<std::string>& into, const char* help) {
    // The option is handed back so that a caller can tie it to another one, as --samples does with
    // --seconds.
    return AddTextOption(app, name, type, into, help);
  };
  text("--mod", "M", t.Mod, "Phases: 2, 4 or 8 (default 2)");
  text("--freq", "HZ", t.Freq, "Carrier frequency, Hz, 0 to half the sample rate; with --iq the offset from the centre, either sign (default 1800)");
  // At the default sample rate and roll-off the rrc limit is 8000 / 1.35, about 5925.9 Bd.
  text("--rate", "BAUD", t.Rate, "Symbol rate, baud, above 0 and at most the sample rate; with --pulse rrc at most sample rate / (1 + roll-off) (default 200)");
  text("--amplitude", "A", t.Amplitude, "Carrier amplitude A, 16-bit sample units, 0 to 1e9 (default 8000)");
  auto* seconds = text("--seconds", "S", t.Seconds, "Length of the signal section, seconds (default 10)");
  // Giving both lengths is a parse error, which ends below with status 1; neither silently wins
  // over the other.
  text("--samples", "N", t.Samples, "Length of the signal section in samples, 0 to 2^48 (instead of --seconds)")->excludes(seconds);
  text("--seed", "N", t.Seed, "Seed of the symbols and the noise, 0 to 2^64-1 (default 1)");
  text("--esn0", "DB", t.EsN0, "Es/N0 of added white Gaussian noise, dB, -50 to 150 (omit for none)");
  text("--offset", "HZ", t.Offset, "Carrier frequency offset, Hz, up to half the sample rate either way (default 0)");
  text("--phase", "DEG", t.Phase, "Initial carrier phase, degrees, -360 to 360 (default 0)");
  text("--pulse", "SHAPE", t.Pulse, "Symbol pulse: rect or rrc (root-raised-cosine) (default rect)");
  text("--rolloff", "A", t.Rolloff, "Roll-off of the rrc pulse, above 0 and at most 1 (default 0.35)");
  // By Rs' = Rs * (1 + ppm * 1e-6), 10000 ppm turns 200 Bd into 202 Bd.
  text("--clock-ppm", "PPM", t.ClockPpm, "Symbol clock error against the sample clock, ppm, -10000 to 10000 (default 0)");
  text("--timing", "F", t.Timing, "First symbol boundary delayed by this fraction of a symbol, 0 to below 1 (default 0)");
  text("--lead", "S", t.Lead, "Silence (noise only) before the signal, seconds, 0 to 1e6 (default 0)");
  text("--trail", "S", t.Trail, "Silence (noise only) after the signal, seconds, 0 to 1e6 (default 0)");
  text("--sample-rate", "HZ", t.SampleRate, "Sample rate, a whole number of Hz from 4000 to 192000, with --iq to 20000000 (default 8000)");
  text("--format", "FORMAT", t.Format, "wav16, wav24, wav32, float (32-bit float WAV), flac, or raw I/Q with --iq: cf32 (float32) or cu8 (unsigned bytes) (default wav16)");
  text("--channels", "N", t.Channels, "Channels in the file, 1 to 16, with --format flac 1 to 8 (default 1; 2 with --iq)");
  text("--signal-channel", "K", t.SignalChannel, "The channel with the signal, 1 to --channels, or all (default 1)");
  text("--channel", "NAME", t.Channel.Channel, "Radio channel: good, moderate, poor, flutter or static2 (see below; default none)");
  text("--delay", "MS", t.Channel.Delay, "The second path's delay, ms, 0 to 20 (with --spread, or replacing --channel's)");
  text("--spread", "HZ", t.Channel.Spread, "Doppler spread of each path, Hz, 0 to 50 (0: fixed paths)");
  app.add_flag("--iq", t.Iq, "Complex baseband: I and Q as two channels, or raw pairs in a .cf32 (float32) or .cu8 (byte) file");
  text("--bursts", "N", t.Pass.Bursts, "Send the signal section N times, 1 to 1000, with --gap between (default 1)");
  text("--gap", "S|LO:HI", t.Pass.Gap, "Seconds between bursts, or a range each gap is drawn from (default 0)");
  // The sweep is zero at the middle: 10 Hz/s over a 60 s recording runs from -300 Hz at the start
  // to +300 Hz at the end.
  text("--doppler-rate", "HZ_PER_S", t.Pass.DopplerRate, "Carrier sweep, Hz per second, -10000 to 10000, about the recording's middle; with --pass-doppler the slope there (default 0)");
  text("--pass-doppler", "MAX_HZ", t.Pass.PassDoppler, "A satellite pass's S-curve of the carrier, reaching towards +-MAX_HZ (default none)");
  text("--frequency-step", "HZ@S", t.Pass.FrequencyStep, "The carrier steps by HZ at S seconds (a station retuning)");
  text("--passband", "LO:HI", t.Pass.Passband, "A receiver's audio filter from LO to HI Hz over signal and noise (6th-order Butterworth edges)");
  text("-o,--output", "FILE", t.Output, "The recording to write, or - for standard output (required)");
  text("--digits", "FILE", t.Digits, "Also write the transmitted digits, one line, to this file (- for standard output)");
  TFrameGenTexts framed;
  // These options must be registered before app.parse, or the parser would reject them as unknown.
  AddFrameGenOptions(app, framed);
  TGenJob job;
  try {
    app.parse(argc, argv);
    job = MakeGenJob(t);
    // This has to follow MakeGenJob, whose result replaces the whole job; frame settings applied
    // earlier would be lost.
    ApplyFrameGenOptions(framed, t, job);
  } catch (const CLI::CallForVersion& e) {
    // CallForVersion derives from Success, so it is caught first; otherwise --version would print
    // the help. The exception's text is the version string without a line end.
    return PrintOut(std::string(e.what()) + "\n");
  } catch (const CLI::Success&) {
    return PrintOut(app.help());
  } catch (const CLI::ParseError& e) {
    // Success is itself a ParseError in CLI11, so this handler must stay below the two above, or
    // --help would end as a usage error with status 1.
    std::cerr << UsageErrorText("korvane-gen", e.what());
    return 1;
  } catch (const std::invalid_argument& e) {
    // Values the parser took as text but MakeGenJob or ApplyFrameGenOptions refused are reported
    // in the same form as parse errors.
    std::cerr << UsageErrorText("korvane-gen", e.what());
    return 1;
  } catch (const std::system_error& e) {  // a file the options name cannot be read
    std::cerr << "korvane-gen: " << e.what() << '\n';
    return 2;
  }
  try {
    RunGenJob(job);
  } catch (const std::invalid_argument& e) {
    // A value can pass the option checks and still be refused by the run; it counts as a bad
    // value, status 1, not as a failed output.
    std::cerr << "korvane-gen: " << e.what() << '\n';
    return 1;
  } catch (const TWriteError& e) {
    return WriteFailed(e);
  } catch (const std::exception& e) {
    // The general handler stays last so that it takes just what the two above did not,
    // std::bad_alloc for instance, and ends with a message instead of std::terminate.
    std::cerr << "korvane-gen: " << e.what() << '\n';
    return 2;
  }
  return 0;
}
