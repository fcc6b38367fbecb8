/*
 * Reads the typed options into one job, in an order set by what each limit depends on: I/Q before
 * the sample rate, the sample rate before frequencies and lengths, the pulse and roll-off before
 * the symbol rate, the file name before the format, and the format before the channels. The first
 * bad value throws, so a job is returned only when every check has passed. The radio channel and
 * pass options are read last, by their own functions, and the total length is then held against
 * what the chosen file format can store.
 */
#include "GenJob.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/options/OptionValue.h"
#include "synth/NumberText.h"
#include "synth/TPassSource.h"

namespace {

constexpr std::int64_t MaxSamples = std::int64_t{1} << 48;  // the generator's own limit
constexpr double MaxSilenceSeconds = 1e6;
constexpr int MaxChannels = 16;
constexpr int MaxFlacChannels = 8;  // what the FLAC format can hold
// Room left in a WAV file's 4 GiB for the headers libsndfile writes (format,
// fact and peak chunks); the canonical file needs exactly 36 bytes.
constexpr std::uint64_t WavHeaderRoom = 1024;
constexpr std::uint64_t MaxFlacFrames = (std::uint64_t{1} << 36) - 1;  // FLAC's 36-bit sample count

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Bytes of one channel's sample. The default covers the 32-bit formats: wav32, float and cf32.
int BytesPerSample(TGenFormat f) {
  switch (f) {
    case TGenFormat::Cu8:
      return 1;
    case TGenFormat::Wav16:
    case TGenFormat::Flac:
      return 2;
    case TGenFormat::Wav24:
      return 3;
    default:
      return 4;
  }
}

// The most samples per channel the job's format holds.
std::uint64_t MaxFrames(const TGenJob& job) {
  const std::uint64_t frameBytes = static_cast<std::uint64_t>(BytesPerSample(job.Format)) * job.Channels;
  switch (job.Format) {
    case TGenFormat::Flac:
      return MaxFlacFrames;
    case TGenFormat::Cf32:
    case TGenFormat::Cu8:
      // Raw samples have no header and no length field, so only the generator's limit applies.
      return MaxSamples;
    default: {
      // A WAV file gives its size in 32 bits. Mono 16-bit leaves 4294967295 - 36 = 4294967259
      // bytes, at 2 bytes a frame 2147483629 frames; stereo 24-bit leaves 4294966271 bytes, at 6
      // bytes a frame 715827711 frames.
      const std::uint64_t room = std::numeric_limits<std::uint32_t>::max() -
                                 (job.Channels == 1 && job.Format == TGenFormat::Wav16 ? 36 : WavHeaderRoom);
      return room / frameBytes;
    }
  }
}

void CheckFitsFormat(const TGenJob& job) {
  // The pass source counts the whole recording, since SampleCount is only the signal section,
  // without what silence and bursts add.
  const auto frames = static_cast<std::uint64_t>(TPassSource(job.Signal, job.Pass).TotalSamples());
  const std::uint64_t most = MaxFrames(job);
  if (frames <= most) return;
  const std::string what = job.Format == TGenFormat::Flac ? "a FLAC file holds" : "a WAV file holds (4 GiB)";
  throw std::invalid_argument("the recording would have " + std::to_string(frames) + " samples per channel, more than " +
                              what + ": at most " + std::to_string(most) + " (" +
                              NumberText(std::floor(static_cast<double>(most) / job.Signal.SampleRate)) +
                              " seconds) here; shorten it" +
                              (job.Format == TGenFormat::Flac ? std::string() : ", or use --format flac"));
}

}  // namespace

TGenJob MakeGenJob(const TGenOptionTexts& o) {
  TGenJob job;
  TPskSettings& s = job.Signal;
  // Taken first: the highest sample rate, the carrier's lower limit and the channel layout all
  // depend on it.
  s.Iq = o.Iq;

  // I/Q as a radio gives it comes up to MaxIqSampleRate; real sound stays a sound card's.
  if (o.SampleRate)
    s.SampleRate = static_cast<double>(ParseWholeOption(
        "--sample-rate", *o.SampleRate, static_cast<std::int64_t>(MinSampleRate),
        static_cast<std::int64_t>(s.Iq ? MaxIqSampleRate : MaxSampleRate),
        s.Iq ? "a whole number of hertz from 4000 to 20000000" : "a whole number of hertz from 4000 to 192000 (20000000 with --iq)"));
  const double nyquist = s.SampleRate / 2;
  // The word's index 0, 1 or 2 shifts 2 to 2, 4 or 8.
  if (o.Mod) s.Phases = 2 << ParseWordOption("--mod", *o.Mod, {"2", "4", "8"}, "2, 4 or 8");

  // Complex samples tell positive from negative frequencies, so the carrier may lie on either side
  // of 0; a real signal has only the upper half.
  const double lowest = s.Iq ? -nyquist : 0.0;
  const std::string band = s.Iq ? "a number of hertz from " + NumberText(-nyquist) + " to " + NumberText(nyquist) +
                                      " (the offset from the centre; half the sample rate either way)"
                                : "a number of hertz from 0 to " + NumberText(nyquist) + " (half the sample rate)";
  if (o.Freq) s.CarrierHz = ParseRealOption("--freq", *o.Freq, lowest, nyquist, band);
  if (o.Offset)
    s.OffsetHz = ParseRealOption("--offset", *o.Offset, -nyquist, nyquist,
                                 "a number of hertz from " + NumberText(-nyquist) + " to " + NumberText(nyquist));
  // Each value can be in range while the sum is not: at 48000 Hz without --iq, 20000 with an
  // offset of 5000 gives 25000, above 24000. The test runs without either option too, so the
  // defaults are held to the chosen sample rate.
  if (const double f = s.CarrierHz + s.OffsetHz; f < lowest || f > nyquist)
    throw std::invalid_argument("the carrier with its offset, " + NumberText(f) + " Hz, must be " + band);

  if (o.Pulse) {
    // In the same order as the words below, whose index picks the pulse.
    constexpr TGenPulse pulses[] = {TGenPulse::Rect, TGenPulse::RootRaisedCosine, TGenPulse::Psk31};
    s.Pulse = pulses[ParseWordOption("--pulse", *o.Pulse, {"rect", "rrc", "psk31"}, "rect, rrc or psk31")];
  }
  if (o.Rolloff) {
    if (s.Pulse != TGenPulse::RootRaisedCosine) throw std::invalid_argument("--rolloff belongs to --pulse rrc");
    s.Rolloff = ParseRealOption("--rolloff", *o.Rolloff, 0.0, 1.0, "a number above 0 and at most 1");
    // The parser's range includes its ends, so 0 has to be refused separately; the symbol rate and
    // the timing offset below treat their excluded end the same way.
    if (s.Rolloff == 0.0) RefuseOptionValue("--rolloff", *o.Rolloff, "a number above 0 and at most 1");
  }
  // A root raised cosine occupies rate * (1 + roll-off) hertz, which must not exceed the sample
  // rate. At 48000 Hz the limit is 48000 Bd for rect, 24000 for psk31 and 32000 for rrc with a
  // roll-off of 0.5.
  const double maxRate = s.Pulse == TGenPulse::Rect    ? s.SampleRate
                         : s.Pulse == TGenPulse::Psk31 ? s.SampleRate / 2
                                                       : s.SampleRate / (1.0 + s.Rolloff);
  const std::string rates = "a number of baud above 0 and at most " + NumberText(maxRate) +
                            (s.Pulse == TGenPulse::Rect    ? " (the sample rate)"
                             : s.Pulse == TGenPulse::Psk31 ? " (half the sample rate)"
                                                           : " (the sample rate / (1 + roll-off))");
  if (o.Rate) {
    s.SymbolRate = ParseRealOption("--rate", *o.Rate, 0.0, maxRate, rates);
    if (s.SymbolRate == 0.0) RefuseOptionValue("--rate", *o.Rate, rates);
  }
  if (o.Amplitude)
    s.Amplitude = ParseRealOption("--amplitude", *o.Amplitude, 0.0, 1e9,
                                  "a number from 0 to 1000000000 (sample units; 16-bit full scale is 32767)");
  if (o.Seed) s.Seed = ParseUnsignedOption("--seed", *o.Seed, "a whole number from 0 to 18446744073709551615");
  if (o.EsN0) s.EsN0dB = ParseRealOption("--esn0", *o.EsN0, -50.0, 150.0, "a number of decibels from -50 to 150");
  if (o.Phase) s.InitialPhaseDeg = ParseRealOption("--phase", *o.Phase, -360.0, 360.0, "a number of degrees from -360 to 360");
  if (o.ClockPpm)
    s.ClockOffsetPpm = ParseRealOption("--clock-ppm", *o.ClockPpm, -10000.0, 10000.0, "a number of ppm from -10000 to 10000");
  if (o.Timing) {
    const std::string allowed = "a fraction of a symbol, at least 0 and below 1";
    s.TimingOffset = ParseRealOption("--timing", *o.Timing, 0.0, 1.0, allowed);
    if (s.TimingOffset == 1.0) RefuseOptionValue("--timing", *o.Timing, allowed);
  }
  const std::string silence = "a number of seconds from 0 to " + NumberText(MaxSilenceSeconds);
  if (o.Lead) s.LeadingSilence = ParseRealOption("--lead", *o.Lead, 0.0, MaxSilenceSeconds, silence);
  if (o.Trail) s.TrailingSilence = ParseRealOption("--trail", *o.Trail, 0.0, MaxSilenceSeconds, silence);

  // Rounded down so that the longest allowed time does not pass MaxSamples: at 48000 Hz it is
  // 5864062014 seconds.
  const double maxSeconds = std::floor(static_cast<double>(MaxSamples) / s.SampleRate);
  if (o.Samples) {
    s.SampleCount = ParseWholeOption("--samples", *o.Samples, 0, MaxSamples,
                                     "a whole number from 0 to " + std::to_string(MaxSamples));
  } else {
    const double seconds = o.Seconds ? ParseRealOption("--seconds", *o.Seconds, 0.0, maxSeconds,
                                                       "a number of seconds from 0 to " + NumberText(maxSeconds))
                                     : 10.0;
    // Rounded to the nearest sample: 0.0001 s at 44100 Hz is 4.41 samples, so 4. Without either
    // length option the signal lasts 10 s.
    s.SampleCount = std::llround(seconds * s.SampleRate);
  }

  if (!o.Output) throw std::invalid_argument("-o,--output is required: the file to write, or - for standard output");
  if (o.Output->empty()) RefuseOptionValue("--output", "", "a file name, or - for standard output");
  job.Output = *o.Output;
  if (o.Digits) {
    if (o.Digits->empty()) RefuseOptionValue("--digits", "", "a file name, or - for standard output");
    if (*o.Digits == "-" && job.Output == "-")
      throw std::invalid_argument("the recording and the digits cannot both go to standard output");
    job.DigitsPath = *o.Digits;
  }

  // A raw I/Q name says its coding; --format may repeat it, not contradict it.
  const bool cu8Name = EndsWith(job.Output, ".cu8");
  const bool rawName = cu8Name || EndsWith(job.Output, ".cf32");
  // Meaningful only when rawName is true; for any other name it reads Cf32 and is not used.
  const TGenFormat named = cu8Name ? TGenFormat::Cu8 : TGenFormat::Cf32;
  if (o.Format) {
    // The word's index is cast straight to the enumeration, so the words must stay in the order of
    // its members.
    job.Format = static_cast<TGenFormat>(ParseWordOption("--format", *o.Format,
                                                         {"wav16", "wav24", "wav32", "float", "flac", "cf32", "cu8"},
                                                         "wav16, wav24, wav32, float, flac, cf32 or cu8"));
    if (rawName && job.Format != named)
      throw std::invalid_argument(std::string("a .") + (named == TGenFormat::Cf32 ? "cf32 file is raw float32" : "cu8 file is raw 8-bit") +
                                  " I/Q: drop --format " + *o.Format + " or give the file another name");
  } else if (rawName) {
    job.Format = named;
  }
  if ((job.Format == TGenFormat::Cf32 || job.Format == TGenFormat::Cu8) && !s.Iq)
    throw std::invalid_argument(std::string("raw .") + (job.Format == TGenFormat::Cf32 ? "cf32" : "cu8") +
                                " output holds complex samples: add --iq");

  if (s.Iq) {
    job.Channels = 2;
    // 0 stands for all channels, the same value the word all gives below.
    job.SignalChannel = 0;
    if (o.Channels && *o.Channels != "2")
      RefuseOptionValue("--channels", *o.Channels, "2 with --iq (I on the first channel, Q on the second)");
    if (o.SignalChannel) throw std::invalid_argument("--signal-channel does not go with --iq: I and Q take both channels");
  } else {
    if (o.Channels) {
      // The format is settled by now, and FLAC allows fewer channels than the other formats.
      const bool flac = job.Format == TGenFormat::Flac;
      job.Channels = static_cast<int>(ParseWholeOption(
          "--channels", *o.Channels, 1, flac ? MaxFlacChannels : MaxChannels,
          flac ? "a whole number from 1 to 8 with --format flac (FLAC holds at most 8 channels)"
               : "a whole number from 1 to 16"));
    }
    if (o.SignalChannel) {
      // The limit is the count settled just above, so the channels have to be read first.
      const std::string allowed = "all, or a channel from 1 to " + std::to_string(job.Channels);
      job.SignalChannel = *o.SignalChannel == "all"
                              ? 0
                              : static_cast<int>(ParseWholeOption("--signal-channel", *o.SignalChannel, 1,
                                                                  job.Channels, allowed));
    }
  }

  job.RadioChannel = MakeChannelSettings(o.Channel);
  CheckPskSettings(s);  // what the options above cannot see alone
  // The pass limits are taken from the signal's settings, so these must be complete and checked by
  // now.
  job.Pass = MakePassSettings(o.Pass, s);
  // The channel model sends one steady signal through its paths; a pass's
  // bursts and sweeps are made by another source, not yet by that one.
  if (job.RadioChannel && !job.Pass.Plain())
    throw std::invalid_argument("--channel, --delay and --spread do not combine yet with --bursts, --doppler-rate, "
                                "--pass-doppler, --frequency-step or --passband");
  // Last, because the length needs the signal and the pass, and the limit needs the format and the
  // channel count.
  CheckFitsFormat(job);
  return job;
}
