// korvane-gen run as a user runs it: its files read back, its refusals, its
// write errors and its standard output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KorvaneVersion.h"
#include "synth/PskGenerator.h"

namespace {

namespace fs = std::filesystem;

// Runs the built korvane-gen in a child process and judges it by its exit status, its two output
// streams and the files it leaves. RunGen forks and executes the program, and hands back a
// TGenResult. The fixture gives each test an empty folder, so a listing of that folder shows stray
// files as well as expected ones. Expected signals come from calling the generator in this process
// with settings that mirror the command line, seed included, and are compared with what the
// program wrote. Usage errors are expected to exit with 1, file and write errors with 2.
struct TGenResult {
  int Status;
  std::string Out, Err;
};

// Reads until end of file, which on a pipe comes only when every copy of its write end is closed.
// A read interrupted by a signal is tried again; another error ends the loop and returns the text
// gathered so far.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Runs korvane-gen with args, no shell in between. Its standard output goes
// to a pipe whose contents come back in Out, or to stdoutPath when given.
TGenResult RunGen(const std::vector<std::string>& args, const char* stdoutPath = nullptr) {
  // In each pair, index 0 is the end the parent reads and index 1 the end the child writes.
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {-1, "", "pipe failed"};
  const pid_t pid = ::fork();
  if (pid == 0) {
    // There is no O_CREAT, so stdoutPath must name something that already exists, such as
    // /dev/full. The pipe is still made in that case, but nothing is written to it and Out comes
    // back empty.
    const int target = stdoutPath ? ::open(stdoutPath, O_WRONLY) : out[1];
    ::dup2(target, STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(err[0]);
    // execv takes pointers to non-const char but does not change the strings, which is why the
    // casts are acceptable. The pointers borrow from args, which outlives the call.
    std::vector<char*> argv{const_cast<char*>(KORVANE_GEN_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the argument list by this null pointer. It returns only on failure,
    // and the child then leaves with 127 without running the parent's exit handlers or flushing
    // its copied buffers.
    argv.push_back(nullptr);
    ::execv(KORVANE_GEN_PATH, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  // The parent has closed its own write ends by now; with them open, these reads would never see
  // end of file. Reading comes before waitpid because a child whose output exceeds the pipe's
  // capacity blocks until someone reads it, and would never exit.
  TGenResult r{-1, ReadAll(out[0]), ""};
  r.Err = ReadAll(err[0]);
  ::close(out[0]);
  ::close(err[0]);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  // A child ended by a signal has no exit status and is reported as -1, so a crash cannot pass for
  // one of the exit codes the tests expect.
  r.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// Reads the file in binary, byte for byte. A file that cannot be opened gives an empty string
// rather than an error, so a missing file shows up as a mismatch with the expected text.
std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test a folder of its own, emptied before and removed after. Tests that check
// DirListing rely on nothing else writing there.
class KorvaneGenProgram : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart. The folder is removed
    // first because an earlier run with the same id may have left one behind.
    Dir = fs::temp_directory_path() / ("korvane_gen_test_" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  std::string Path(const std::string& name) const { return (Dir / name).string(); }
  std::vector<std::string> DirListing() const {
    std::vector<std::string> names;
    // The iterator also returns names that begin with a dot, so a hidden temporary file would be
    // listed. Its order is unspecified, hence the sort before lists are compared.
    for (const auto& e : fs::directory_iterator(Dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path Dir;
};

// Without the new options the file is byte for byte the generator's 16-bit
// signal behind the canonical header, to a file or to a pipe, and naming
// the defaults changes nothing.
TEST_F(KorvaneGenProgram, DefaultOutputIsTheCanonicalRecording) {
  TPskSettings s;
  s.Phases = 4;
  // 16000 samples are the 2 seconds given on the command line at the default 8000 Hz. The other
  // settings match args one for one, and a change to either side must be made to both.
  s.SampleCount = 16000;
  s.EsN0dB = 12.0;
  s.Seed = 9;
  s.OffsetHz = 3.0;
  const TPskSignal sig = GeneratePsk(s);
  const std::vector<unsigned char> bytes = WavBytes(sig.Samples);
  const std::string expected(bytes.begin(), bytes.end());
  const std::vector<std::string> args = {"--mod", "4", "--seconds", "2", "--esn0", "12", "--seed", "9", "--offset", "3"};

  std::vector<std::string> toFile = args;
  toFile.insert(toFile.end(), {"-o", Path("a.wav"), "--digits", Path("a.txt")});
  TGenResult r = RunGen(toFile);
  // Stops the test here on failure, since the comparisons below need the files; the program's own
  // message is shown as the reason.
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(FileText(Path("a.wav")), expected);
  EXPECT_EQ(FileText(Path("a.txt")), sig.Digits + "\n");

  // Spells out the rate, format, channel count and pulse that the first run left to their
  // defaults, and sends the recording to standard output. The same expected bytes therefore check
  // both the defaults and the pipe.
  std::vector<std::string> named = args;
  named.insert(named.end(), {"--sample-rate", "8000", "--format", "wav16", "--channels", "1", "--pulse", "rect",
                             "-o", "-"});
  r = RunGen(named);
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, expected);
  EXPECT_EQ(DirListing(), (std::vector<std::string>{"a.txt", "a.wav"}));  // no temporary file left behind

  // The whole output must be this one line, built from the version constant, so a new version
  // needs no change here.
  r = RunGen({"--version"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, std::string("korvane-gen ") + KorvaneVersionText + "\n");
}

// Every format, rate and channel layout read back (by libsndfile, or raw)
// holds the unquantised signal within the format's resolution, the signal on
// its channel and silence on the others; standard output gives the same bytes.
TEST_F(KorvaneGenProgram, EveryFormatHoldsTheSignal) {
  // One recording to make and how to read it back. SfFormat chooses the reader, and a null Format
  // leaves the output name's extension to select the format.
  struct Case {
    const char* Format;
    int Rate;
    int Channels;
    const char* SignalChannel;  // nullptr: the default
    bool Iq;
    const char* Name;           // file name
    int SfFormat;               // libsndfile's format, 0 for raw
    double Tolerance;           // sample units: the format's rounding
  };
  // Rounding to a whole 16-bit step is off by at most half a step; the extra 0.001 leaves room for
  // floating-point error at exactly that limit. For cu8, one code spans 256 units, so its limit is
  // 128.
  const double pcm16 = 0.5 + 1e-3, fine = 0.01;  // 16-bit rounding; 24 bits and float are far finer
  const Case cases[] = {
      {"wav16", 48000, 1, nullptr, false, "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, pcm16},
      {"wav24", 44100, 2, "2", false, "b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, fine},
      {"wav32", 8000, 3, "all", false, "c.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, fine},
      {"float", 16000, 1, nullptr, false, "d.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, fine},
      {"flac", 8000, 1, nullptr, false, "e.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, pcm16},
      {"wav16", 11025, 2, nullptr, true, "f.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, pcm16},
      {"float", 48000, 2, nullptr, true, "g.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, fine},
      {nullptr, 24000, 2, nullptr, true, "h.cf32", 0, fine},
      // A radio's rate and its bytes: (u - 128) / 128 of full scale, one code 256 sample units.
      {nullptr, 2400000, 2, nullptr, true, "i.cu8", 0, 128.0 + 1e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Name << " " << (c.Format ? c.Format : "by name") << " " << c.Rate << " Hz, "
                                    << c.Channels << " channels" << (c.Iq ? ", I/Q" : ""));
    TPskSettings s;
    s.Phases = 8;
    s.SampleRate = c.Rate;
    // Half a second of signal. The command line below uses the same integer division, so an odd
    // rate agrees on both sides: 11025 / 2 gives 5512 samples in each.
    s.SampleCount = c.Rate / 2;
    s.Pulse = TGenPulse::RootRaisedCosine;
    s.SymbolRate = 1000.0;
    s.CarrierHz = c.Iq ? -700.0 : 1900.0;
    s.EsN0dB = 20.0;
    s.Seed = 5;
    s.Iq = c.Iq;
    // The reference wave, before any rounding to a file format. The equal seed is what makes its
    // noise match the program's sample by sample.
    const TPskWave wave = GeneratePskWave(s);

    std::vector<std::string> args = {"--mod", "8", "--sample-rate", std::to_string(c.Rate), "--samples",
                                     std::to_string(c.Rate / 2), "--pulse", "rrc", "--rate", "1000", "--freq",
                                     c.Iq ? "-700" : "1900", "--esn0", "20", "--seed", "5"};
    if (c.Format) args.insert(args.end(), {"--format", c.Format});
    if (c.Iq) args.push_back("--iq");
    // The --channels option is left out with --iq, which yields two channels by itself; the check
    // on the frame count below confirms that.
    if (!c.Iq) args.insert(args.end(), {"--channels", std::to_string(c.Channels)});
    if (c.SignalChannel) args.insert(args.end(), {"--signal-channel", c.SignalChannel});
    std::vector<std::string> toFile = args;
    toFile.insert(toFile.end(), {"-o", Path(c.Name)});
    const TGenResult r = RunGen(toFile);
    ASSERT_EQ(r.Status, 0) << r.Err;

    std::vector<double> frames;  // interleaved, sample units
    if (c.SfFormat) {
      // libsndfile wants the structure zeroed before a file is opened for reading, then fills in
      // what the header says.
      SF_INFO info{};
      SNDFILE* f = sf_open(Path(c.Name).c_str(), SFM_READ, &info);
      ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
      // Container and encoding are compared as one value, so the right samples in the wrong kind
      // of file still fail.
      EXPECT_EQ(info.format, c.SfFormat);
      EXPECT_EQ(info.samplerate, c.Rate);
      ASSERT_EQ(info.channels, c.Channels);
      // info.frames counts samples per channel, so the interleaved buffer needs that many times
      // the channel count.
      frames.resize(static_cast<std::size_t>(info.frames * info.channels));
      EXPECT_EQ(sf_readf_double(f, frames.data(), info.frames), info.frames);
      sf_close(f);
      // Read as doubles, full scale is 1.0; multiplying by 32768 brings the values to the 16-bit
      // units of the reference wave. A stored 0.5 becomes 16384.
      for (double& v : frames) v *= 32768.0;
    } else if (std::string_view(c.Name).ends_with(".cu8")) {
      const std::string raw = FileText(Path(c.Name));
      // The loop variable is unsigned so that bytes above 127 do not turn negative where char is
      // signed. Code 128 is zero and code 192 gives 64 * 256 = 16384, half of full scale.
      for (unsigned char u : raw) frames.push_back((u - 128.0) * 256.0);
    } else {
      const std::string raw = FileText(Path(c.Name));
      // Four bytes make one float. The size check below counts whole floats, two for each I/Q
      // frame.
      std::vector<float> floats(raw.size() / 4);
      std::memcpy(floats.data(), raw.data(), floats.size() * 4);  // little-endian, as this machine
      frames.assign(floats.begin(), floats.end());
      for (double& v : frames) v *= 32768.0;
    }
    const std::size_t n = c.Iq ? wave.Complex.size() : wave.Real.size();
    ASSERT_EQ(frames.size(), n * static_cast<std::size_t>(c.Channels));
    // Channels are numbered from 1 as on the command line, with 0 standing for all of them. With
    // no option the signal is expected on channel 1.
    const int signalChannel = c.SignalChannel == nullptr ? 1 : std::string(c.SignalChannel) == "all" ? 0 : std::atoi(c.SignalChannel);
    for (std::size_t i = 0; i < n; ++i) {
      for (int ch = 0; ch < c.Channels; ++ch) {
        // Zero stays the expectation for a channel without the signal, so noise leaking onto it
        // fails as well.
        double expected = 0.0;
        if (c.Iq)
          expected = ch == 0 ? wave.Complex[i].real() : wave.Complex[i].imag();
        else if (signalChannel == 0 || ch + 1 == signalChannel)
          expected = wave.Real[i];
        // Bytes hold the wide band's noise only up to their end codes (0 and 255).
        if (std::string_view(c.Name).ends_with(".cu8")) expected = std::clamp(expected, -32768.0, 127.0 * 256.0);
        ASSERT_NEAR(frames[i * c.Channels + ch], expected, c.Tolerance) << "frame " << i << ", channel " << ch + 1;
      }
    }

    std::vector<std::string> toStdout = args;
    // Standard output has no extension to select a format from, so the part after the dot is
    // passed as --format: h.cf32 gives cf32.
    if (!c.Format) toStdout.insert(toStdout.end(), {"--format", std::string(c.Name).substr(std::string(c.Name).find('.') + 1)});
    toStdout.insert(toStdout.end(), {"-o", "-"});
    const TGenResult piped = RunGen(toStdout);
    ASSERT_EQ(piped.Status, 0) << piped.Err;
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both recordings on a mismatch,
    // megabytes of binary for the cu8 case.
    EXPECT_TRUE(piped.Out == FileText(Path(c.Name))) << "standard output differs from the file";
  }
}

// A bad value is refused before anything is made or written, with exit 1 and
// a message that says what is allowed.
TEST_F(KorvaneGenProgram, RefusesBadValuesSayingWhatIsAllowed) {
  struct Case {
    std::vector<std::string> Args;  // -o OUT.wav follows unless the case names its own
    std::string Message;            // the first line of stderr, less "korvane-gen: " and the newline
  };
  // The limits in the messages follow from the options in force. A WAV header stores its size, 36
  // bytes plus the data, in 32 bits: 2147483629 samples of 2 bytes give 4294967294, and one more
  // would pass 4294967295. With roll-off 0.6 the highest rate is 8000 / 1.6 = 5000 baud. The 2^48
  // samples allowed by --samples last 35184372088 whole seconds at 8000 Hz, the limit shown for
  // --seconds.
  const Case cases[] = {
      {{"--samples", "-5"}, "--samples -5: not allowed; give a whole number from 0 to 281474976710656"},
      {{"--samples", "2147483648"},
       "the recording would have 2147483648 samples per channel, more than a WAV file holds (4 GiB): at most "
       "2147483629 (268435 seconds) here; shorten it, or use --format flac"},
      {{"--samples", "99999999999999", "--format", "float", "--channels", "2"},
       "the recording would have 99999999999999 samples per channel, more than a WAV file holds (4 GiB): at most "
       "536870783 (67108 seconds) here; shorten it, or use --format flac"},
      {{"--mod", ""}, "--mod \"\": not allowed; give 2, 4 or 8"},
      {{"--mod", " 4"}, "--mod \" 4\": not allowed; give 2, 4 or 8"},
      {{"--mod", "04"}, "--mod 04: not allowed; give 2, 4 or 8"},
      {{"--rate", "0"}, "--rate 0: not allowed; give a number of baud above 0 and at most 8000 (the sample rate)"},
      {{"--rate", "0x10"}, "--rate 0x10: not allowed; give a number of baud above 0 and at most 8000 (the sample rate)"},
      {{"--pulse", "rrc", "--rolloff", "0.6", "--rate", "5001"},
       "--rate 5001: not allowed; give a number of baud above 0 and at most 5000 (the sample rate / (1 + roll-off))"},
      {{"--rolloff", "0.5"}, "--rolloff belongs to --pulse rrc"},
      {{"--pulse", "rrc", "--rolloff", "0"}, "--rolloff 0: not allowed; give a number above 0 and at most 1"},
      {{"--pulse", "gauss"}, "--pulse gauss: not allowed; give rect, rrc or psk31"},
      {{"--pulse", "psk31", "--rate", "4001"},
       "--rate 4001: not allowed; give a number of baud above 0 and at most 4000 (half the sample rate)"},
      {{"--frames", "hdlc"}, "--frames hdlc: not allowed; give ax25"},
      {{"--payload", "OUT.bin"}, "--payload goes with --frames ax25"},
      {{"--frames", "ax25", "--line", "g3ruh,nrz"},
       "--line g3ruh,nrz: not allowed; give line codes separated by commas: nrzi, diff, g3ruh, ccsds, none"},
      {{"--text", "hi", "--mod", "4"}, "--text sends PSK31 on two phases; got --mod 4"},
      {{"--text", "hi", "--seconds", "3"}, "with --text the signal lasts as long as the text"},
      {{"--text", "hi", "--frames", "ax25"}, "--frames and --text do not go together: one signal at a time"},
      {{"--text", "caf\xC3\xA9"}, "PSK31 sends ASCII characters (0 to 127); got the byte 195"},
      {{"--timing", "1"}, "--timing 1: not allowed; give a fraction of a symbol, at least 0 and below 1"},
      {{"--clock-ppm", "+5"}, "--clock-ppm +5: not allowed; give a number of ppm from -10000 to 10000"},
      {{"--lead", "nan"}, "--lead nan: not allowed; give a number of seconds from 0 to 1000000"},
      {{"--seconds", "inf"}, "--seconds inf: not allowed; give a number of seconds from 0 to 35184372088"},
      {{"--sample-rate", "3999"},
       "--sample-rate 3999: not allowed; give a whole number of hertz from 4000 to 192000 (20000000 with --iq)"},
      {{"--sample-rate", "44100.5"},
       "--sample-rate 44100.5: not allowed; give a whole number of hertz from 4000 to 192000 (20000000 with --iq)"},
      {{"--sample-rate", "2400000"},
       "--sample-rate 2400000: not allowed; give a whole number of hertz from 4000 to 192000 (20000000 with --iq)"},
      {{"--iq", "--sample-rate", "20000001"},
       "--sample-rate 20000001: not allowed; give a whole number of hertz from 4000 to 20000000"},
      {{"--iq", "--format", "cu8", "-o", "OUT.cf32"},
       "a .cf32 file is raw float32 I/Q: drop --format cu8 or give the file another name"},
      {{"-o", "OUT.cu8"}, "raw .cu8 output holds complex samples: add --iq"},
      {{"--freq", "4001"}, "--freq 4001: not allowed; give a number of hertz from 0 to 4000 (half the sample rate)"},
      {{"--freq", "3990", "--offset", "20"},
       "the carrier with its offset, 4010 Hz, must be a number of hertz from 0 to 4000 (half the sample rate)"},
      {{"--esn0", "1e9"}, "--esn0 1e9: not allowed; give a number of decibels from -50 to 150"},
      {{"--format", "mp3"}, "--format mp3: not allowed; give wav16, wav24, wav32, float, flac, cf32 or cu8"},
      {{"--channels", "0"}, "--channels 0: not allowed; give a whole number from 1 to 16"},
      {{"--format", "flac", "--channels", "9"},
       "--channels 9: not allowed; give a whole number from 1 to 8 with --format flac (FLAC holds at most 8 channels)"},
      {{"--channels", "2", "--signal-channel", "3"}, "--signal-channel 3: not allowed; give all, or a channel from 1 to 2"},
      {{"--iq", "--channels", "1"}, "--channels 1: not allowed; give 2 with --iq (I on the first channel, Q on the second)"},
      {{"--iq", "--signal-channel", "1"}, "--signal-channel does not go with --iq: I and Q take both channels"},
      {{"-o", "OUT.cf32"}, "raw .cf32 output holds complex samples: add --iq"},
      {{"--iq", "--format", "flac", "-o", "OUT.cf32"},
       "a .cf32 file is raw float32 I/Q: drop --format flac or give the file another name"},
      {{"--format", "cf32"}, "raw .cf32 output holds complex samples: add --iq"},
      {{"--digits", ""}, "--digits \"\": not allowed; give a file name, or - for standard output"},
      {{"-o", ""}, "--output \"\": not allowed; give a file name, or - for standard output"},
      {{"-o", "-", "--digits", "-"}, "the recording and the digits cannot both go to standard output"},
      {{"--seed", "-1"}, "--seed -1: not allowed; give a whole number from 0 to 18446744073709551615"},
      {{"--channel", "bad"}, "--channel bad: not allowed; give good, moderate, poor, flutter or static2"},
      {{"--delay", "1"}, "--delay and --spread go together (or with --channel, whose values they replace)"},
      {{"--channel", "poor", "--spread", "60"}, "--spread 60: not allowed; give a number of hertz from 0 to 50"},
      // A satellite pass's options.
      {{"--bursts", "0"}, "--bursts 0: not allowed; give a whole number from 1 to 1000"},
      {{"--gap", "1"}, "--gap goes with --bursts"},
      {{"--bursts", "2", "--gap", "3:1"},
       "--gap 3:1: not allowed; give seconds from 0 to 1000000, or a range LOW:HIGH to draw each gap from"},
      {{"--doppler-rate", "20000"}, "--doppler-rate 20000: not allowed; give hertz per second from -10000 to 10000"},
      {{"--frequency-step", "100"},
       "--frequency-step 100: not allowed; give HZ@SECONDS: a step of up to 4000 Hz either way at a time of 0 s or later"},
      {{"--passband", "3000:300"},
       "--passband 3000:300: not allowed; give LOW:HIGH in hertz, 0 < LOW < HIGH < 4000 (half the sample rate)"},
      {{"--iq", "--passband", "300:2900"}, "--passband is a receiver's audio filter: it does not go with --iq"},
      {{"--channel", "poor", "--bursts", "3"},
       "--channel, --delay and --spread do not combine yet with --bursts, --doppler-rate, --pass-doppler, --frequency-step or --passband"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.Args;
    bool named = false;
    for (std::string& a : args) {
      // Names starting with OUT are placeholders moved into the test folder, so a file written by
      // mistake would appear in the listing. The expected messages are not rewritten and must not
      // contain such a path.
      if (a.starts_with("OUT")) a = Path(a);
      named = named || a == "-o";
    }
    if (!named) args.insert(args.end(), {"-o", Path("OUT.wav")});
    std::string shown;
    // Built from the case's own arguments, so the trace shows the placeholder names and not the
    // temporary folder.
    for (const std::string& a : c.Args) shown += a + " ";
    SCOPED_TRACE(shown);
    const TGenResult r = RunGen(args);
    EXPECT_EQ(r.Status, 1);
    // The same two lines as korvane-demod's: what is wrong, and where to look.
    EXPECT_EQ(r.Err, "korvane-gen: " + c.Message + "\nRun 'korvane-gen --help' to see what each option takes.\n");
    EXPECT_EQ(r.Out, "");
    // Holds after each case only because every case before it also wrote nothing; one stray file
    // makes all later cases fail too.
    EXPECT_TRUE(DirListing().empty());
  }
  // Missing output, an unknown option, options that exclude each other:
  // exit 1, and the message names the program.
  const std::vector<std::string> parseErrors[] = {
      {"--seconds", "1"}, {"--bogus", "-o", Path("OUT.wav")}, {"--seconds", "1", "--samples", "5", "-o", Path("OUT.wav")}};
  // Only the start of the message is checked here, not its wording: rfind with position 0 finds
  // the prefix at the very beginning or not at all.
  for (const std::vector<std::string>& args : parseErrors) {
    SCOPED_TRACE(args[0]);
    const TGenResult r = RunGen(args);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err.rfind("korvane-gen: ", 0), 0u) << r.Err;
  }
  // A payload that cannot be read is a file's fault: exit 2, nothing written.
  const TGenResult missing = RunGen({"--frames", "ax25", "--payload", Path("none.bin"), "-o", Path("OUT.wav")});
  // Status 2 separates a file that cannot be read from a usage error, and the message ends with
  // the system's reason, without the line pointing to --help.
  EXPECT_EQ(missing.Status, 2);
  EXPECT_EQ(missing.Err, "korvane-gen: --payload " + Path("none.bin") + ": No such file or directory\n");
  EXPECT_TRUE(DirListing().empty());
}

// A failed write ends the run with exit 2 and "write error: NAME: reason";
// what was there before stays, and no partial or temporary file is left.
// A user picks a channel from --help alone: each preset's delay, spread and
// path powers are there in words, one line each.
TEST(KorvaneGenHelp, SaysWhatEachChannelPresetIs) {
  const TGenResult r = RunGen({"--help"});
  ASSERT_EQ(r.Status, 0);
  // Each entry includes its indentation and newline, so a reworded, realigned or wrapped line in
  // the help text fails. The order of the lines is not checked.
  for (const char* line : {
           "  good      two fading paths of equal mean power, 0.5 ms apart, Doppler spread 0.1 Hz\n",
           "  moderate  two fading paths of equal mean power, 1 ms apart, Doppler spread 0.5 Hz\n",
           "  poor      two fading paths of equal mean power, 2 ms apart, Doppler spread 1 Hz\n",
           "  flutter   two fading paths of equal mean power, 0.5 ms apart, Doppler spread 10 Hz\n",
           "  static2   no fading: the signal and a fixed echo 1 ms later at -3 dB\n",
       })
    EXPECT_NE(r.Out.find(line), std::string::npos) << line;
}

// /dev/full accepts being opened but fails writes with "No space left on device", which makes a
// full disk easy to stage. The folder starts with one old recording and one subfolder, and must
// hold exactly those after every case.
TEST_F(KorvaneGenProgram, WriteErrorsAreReportedAndLeaveNothingBehind) {
  std::ofstream(Path("old.wav")) << "old";
  fs::create_directory(Dir / "DIR");
  struct Case {
    std::vector<std::string> Args;
    const char* Stdout;  // where standard output goes; nullptr: a pipe
    std::string Message;
  };
  // The cases with OLD have a good recording name and a digits output that fails. They show that
  // the recording may not replace the old file until the digits are written too.
  const Case cases[] = {
      {{"-o", "/dev/full"}, nullptr, "/dev/full: No space left on device"},
      {{"-o", "-"}, "/dev/full", "standard output: No space left on device"},
      {{"--format", "flac", "-o", "-"}, "/dev/full", "standard output: No space left on device"},
      {{"--iq", "-o", "-", "--format", "cf32"}, "/dev/full", "standard output: No space left on device"},
      {{"-o", "OLD", "--digits", "/dev/full"}, nullptr, "/dev/full: No space left on device"},
      {{"--format", "float", "-o", "OLD", "--digits", "-"}, "/dev/full", "standard output: No space left on device"},
      {{"-o", "MISSING/x.wav"}, nullptr, "MISSING/x.wav: No such file or directory"},
      {{"-o", "DIR"}, nullptr, "DIR: Is a directory"},
      {{"--help"}, "/dev/full", "standard output: No space left on device"},
      {{"--version"}, "/dev/full", "standard output: No space left on device"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.Args;
    std::string message = c.Message;
    for (std::string& a : args) {
      // The placeholders become paths in the test folder. MISSING is never created, so its file
      // has no parent folder, while DIR exists but is a folder.
      if (a == "OLD") a = Path("old.wav");
      if (a.starts_with("MISSING") || a == "DIR") a = (Dir / a).string();
    }
    // The message begins with the path, so joining the folder to the whole message gives the full
    // path followed by the unchanged reason.
    for (const char* word : {"MISSING", "DIR"})
      if (message.starts_with(word)) message = (Dir / message).string();
    std::string shown;
    for (const std::string& a : c.Args) shown += a + " ";
    SCOPED_TRACE(shown);
    const TGenResult r = RunGen(args, c.Stdout);
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "korvane-gen: write error: " + message + "\n");
    // The old content must survive each run, including those that were to write a new recording
    // under this very name.
    EXPECT_EQ(FileText(Path("old.wav")), "old");
    // The sort goes by character code, which puts the capitals of DIR before old.wav.
    EXPECT_EQ(DirListing(), (std::vector<std::string>{"DIR", "old.wav"}));
  }
}

}  // namespace
