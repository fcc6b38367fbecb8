// The command-line tools run as a user runs them: generated recordings in,
// exit status, stdout and stderr out, checked against the engine itself.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/RecordingLoader.h"
#include "app/TDemodRun.h"
#include "fourier/Fourier.h"
#include "synth/PskGenerator.h"

namespace {

namespace fs = std::filesystem;

struct TProcessResult {
  int Status;
  std::string Out, Err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) {
    if (c == '\'')
      q += "'\\''";  // close the quote, an escaped quote, reopen
    else
      q += c;
  }
  q += '\'';
  return q;
}

// The run's host as the simplest caller would write it: nothing shown.
class TQuietHost : public TRunHost {
 public:
  explicit TQuietHost(bool tracking) : Tracking(tracking) {}
  bool CarrierTrackingOn() override { return Tracking; }
  void SetCarrierLamp(TColor) override {}
  void SetClockLamp(TColor) override {}
  void ClearResult() override {}
  void AppendResultLine(const std::string&) override {}
  bool Tracking;
};

class KorvaneDemod : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Dir = fs::temp_directory_path() / ("korvane_cli_test_" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    // Two noiseless 3-second recordings of the window's default settings.
    ASSERT_EQ(Run(KORVANE_GEN_PATH, {"--seconds", "3", "--seed", "1", "-o", Path("a.wav"), "--digits", Path("a.txt")}).Status, 0);
    ASSERT_EQ(Run(KORVANE_GEN_PATH, {"--seconds", "3", "--seed", "2", "--offset", "3", "-o", Path("b.wav")}).Status, 0);
    std::vector<unsigned char> stereo = WavBytes(std::vector<std::int16_t>(4000, 0));
    stereo[22] = 2;
    std::ofstream(Dir / "stereo.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(stereo.data()), static_cast<std::streamsize>(stereo.size()));
  }
  static void TearDownTestSuite() { fs::remove_all(Dir); }

  static std::string Path(const std::string& name) { return (Dir / name).string(); }

  static TProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                            const std::string& stdout = "") {
    std::string command = Quote(program);
    for (const std::string& a : args) {
      command += ' ';
      command += Quote(a);
    }
    return Shell(command + " </dev/null", stdout);
  }

  // Runs a shell command line with its stdout (unless redirected to
  // `stdout`) and stderr caught.
  static TProcessResult Shell(const std::string& command, const std::string& stdout = "") {
    const std::string line = "{ " + command + " ; } >" + (stdout.empty() ? Quote(Path("out")) : stdout) +
                             " 2>" + Quote(Path("err"));
    std::ofstream(Dir / "out", std::ios::trunc).close();
    const int raw = std::system(("bash -c " + Quote(line)).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(Dir / "out"), ReadAll(Dir / "err")};
  }

  // The digits the engine gives for a file, called directly.
  static std::string EngineDigits(const std::string& file, bool tracking, const TRunFields& fields = {}) {
    Fourier::FFTSize = 1024;
    TMainState state;
    EXPECT_EQ(OpenRecording(state, file), TLoadOutcome::Accepted);
    TQuietHost host(tracking);
    return RunDemodulation(state, fields, host, nullptr).Text;
  }

  static fs::path Dir;
};

fs::path KorvaneDemod::Dir;

TEST_F(KorvaneDemod, PrintsTheEnginesDigits) {
  const std::string a = Path("a.wav"), b = Path("b.wav");
  const std::string digitsA = EngineDigits(a, false);
  ASSERT_GT(digitsA.size(), 500u);  // 3 s at 200 Bd

  TProcessResult r = Run(KORVANE_DEMOD_PATH, {a});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, digitsA + "\n");
  EXPECT_EQ(r.Err, "");

  r = Run(KORVANE_DEMOD_PATH, {"--afc", a, b});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, a + ": " + EngineDigits(a, true) + "\n" + b + ": " + EngineDigits(b, true) + "\n");
}

TEST_F(KorvaneDemod, ExitStatusAndMessagePerFault) {
  struct Case {
    std::vector<std::string> Args;
    int Status;
    std::string Message;  // expected within stderr
  };
  const std::string a = Path("a.wav"), missing = Path("missing.wav"), stereo = Path("stereo.wav");
  const std::string loop = Path("loop"), dir = Dir.string(), p = "korvane-demod: ";
  // The window's refusal text, its line break made a blank for the terminal.
  const std::string refused = "Входной файл должен быть в формате: - моно, 8000 Гц, 16-бит";
  fs::remove(loop);
  fs::create_symlink(loop, loop);
  const std::string iq = Path("iq.cf32");
  std::ofstream(iq, std::ios::binary) << std::string(64, '\0');
  const Case cases[] = {
      {{"--freq", "1,5", a}, 1, p + "--freq 1,5: not allowed; give the carrier frequency in Hz, a number with a point"},
      {{"--band", "", a}, 1, p + "--band \"\": not allowed; give the receive filter bandwidth in Hz"},
      {{"--band", "0", a}, 1, p + a + ": Invalid floating point operation\n"},
      {{"--mod", "3", a}, 1, p + "--mod 3: not allowed; give 2, 4 or 8\n"},
      {{stereo}, 2,
       p + stereo + ": " + refused + " (this file: stereo, 8000 Hz, 16-bit)\n" + p + stereo +
           ": --resample reads it as WAV, stereo, 8000 Hz, 16-bit.\n"},
      {{Path("a.txt")}, 2,
       p + Path("a.txt") + ": " + refused + " (this file: not a WAV file)\n" + p + Path("a.txt") +
           ": --resample cannot read it either: unsupported format (Format not recognised)\n"},
      {{"/dev/zero"}, 2, p + "/dev/zero: " + refused + " (this file: not a WAV file)\n"},
      {{"/dev/null"}, 2, p + "/dev/null: " + refused + " (this file: only 0 bytes)\n"},
      {{missing}, 2, p + missing + ": File not found\n"},
      {{dir}, 2, p + dir + ": I/O error 21 (Is a directory)\n"},
      {{loop}, 2, p + loop + ": I/O error 40 (Too many levels of symbolic links)\n"},
      {{a, missing}, 2, p + missing + ": File not found\n"},  // the worst status of several files
      {{"--freq", "x", a, missing}, 1, p + "--freq x: not allowed; give the carrier frequency in Hz"},
      {{"--symbols", Path("s.csv"), a, a}, 1, p + "--symbols takes a single input file"},
      {{"--reference", "/dev/zero", a}, 2, p + "/dev/zero: 0x00 at offset 0: transmitted digits are 0..1"},
      {{"--reference", dir, a}, 2, p + dir + ": Is a directory\n"},
      {{"--reference", missing, a}, 2, p + missing + ": No such file or directory\n"},
      {{iq}, 2, "(this file: not a WAV file)\n" + p + iq + ": It is raw I/Q data (cf32_le), which needs the coherent receiver.\n"},
      // The recording reader's options and refusals.
      {{"--resample", "--channel", "3", stereo}, 2, p + stereo + ": no channel 3; the file has 2\n"},
      {{"--resample", Path("a.txt")}, 2, p + Path("a.txt") + ": unsupported format (Format not recognised)\n"},
      {{"--resample", missing}, 2, p + missing + ": not found\n"},
      {{"--channel", "1", a}, 1, p + "--channel chooses the channel --resample reads; give --resample too\n"},
      {{"--resample", "--channel", "0", a}, 1, p + "--channel 0: not allowed; give a channel number, 1 or more\n"},
      {{"--resample", "--sample-rate", "fast", a}, 1, p + "--sample-rate fast: not allowed; give a rate from 4000 Hz"},
      {{"--iq", "--resample", stereo}, 1, p + "--iq reads I/Q recordings, which need the coherent receiver"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const TProcessResult r = Run(KORVANE_DEMOD_PATH, c.Args);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    // Every line names the program (a usage error adds where to look), and
    // no carriage return reaches the terminal.
    std::istringstream lines(r.Err);
    for (std::string line; std::getline(lines, line);)
      EXPECT_TRUE(line.starts_with(p) || line.starts_with("Run 'korvane-demod --help'")) << line;
    EXPECT_EQ(r.Err.find('\r'), std::string::npos);
  }
}

TEST_F(KorvaneDemod, ScoresAgainstTheTransmittedDigits) {
  const TProcessResult r = Run(KORVANE_DEMOD_PATH, {"--json", "--reference", Path("a.txt"), Path("a.wav")});
  EXPECT_EQ(r.Status, 0);
  // A clean recording at the receiver's own settings decodes without error
  // once settled; the first symbol is lost to the start-up.
  EXPECT_NE(r.Out.find("\"errors\":0,"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("\"symbols\":"), std::string::npos);
  EXPECT_EQ(r.Out.find('\n'), r.Out.size() - 1);  // one line per file

  const TProcessResult plain = Run(KORVANE_DEMOD_PATH, {"--reference", Path("a.txt"), Path("a.wav")});
  EXPECT_EQ(plain.Err.rfind("SER 0 (0 errors in ", 0), 0u) << plain.Err;
}

TEST_F(KorvaneDemod, SymbolLogHasOneRowPerDigit) {
  const TProcessResult r = Run(KORVANE_DEMOD_PATH, {"--symbols", Path("s.csv"), Path("a.wav")});
  ASSERT_EQ(r.Status, 0);
  std::ifstream csv(Path("s.csv"));
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line, "index,sample,time_s,digit,i,q,phase_err,carrier_lock,clock_lock");
  std::string digits;
  std::int64_t index = 0;
  while (std::getline(csv, line)) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 9u) << line;
    EXPECT_EQ(cells[0], std::to_string(index++));
    EXPECT_DOUBLE_EQ(std::stod(cells[2]), std::stod(cells[1]) / 8000.0);
    digits += cells[3];
  }
  EXPECT_EQ(digits + "\n", r.Out);

  // A failed run leaves no log behind, and an earlier log as it was.
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "over an earlier log" : "no earlier log");
    fs::remove(Path("s.csv"));
    if (earlier) std::ofstream(Path("s.csv")) << "earlier\n";
    const TProcessResult failed = Run(KORVANE_DEMOD_PATH, {"--symbols", Path("s.csv"), "--band", "0", Path("a.wav")});
    EXPECT_EQ(failed.Status, 1);
    if (earlier)
      EXPECT_EQ(ReadAll(Path("s.csv")), "earlier\n");
    else
      EXPECT_FALSE(fs::exists(Path("s.csv")));
    for (const auto& entry : fs::directory_iterator(Dir))  // nor a temporary file
      EXPECT_EQ(entry.path().filename().string().find(".s.csv"), std::string::npos);
  }
}

// The symbol log goes where its name leads: - is standard output (the CSV
// alone, its digit column the digits), /dev/stdout the descriptor itself (the
// CSV, then the digit line as always), a link its target.
TEST_F(KorvaneDemod, SymbolLogGoesWhereItsNameLeads) {
  const std::string a = Path("a.wav");
  ASSERT_EQ(Run(KORVANE_DEMOD_PATH, {"--symbols", Path("s.csv"), a}).Status, 0);
  const std::string csv = ReadAll(Path("s.csv")), digits = EngineDigits(a, false) + "\n";
  fs::remove(Path("target.csv"));
  fs::remove(Path("link.csv"));
  fs::create_symlink("target.csv", Path("link.csv"));
  struct Case {
    std::vector<std::string> Args;
    std::string Out;
  };
  const Case cases[] = {
      {{"--symbols", "-", a}, csv},
      {{"--symbols", "/dev/stdout", a}, csv + digits},
      {{"--symbols", Path("link.csv"), a}, digits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const TProcessResult r = Run(KORVANE_DEMOD_PATH, c.Args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(r.Out == c.Out) << r.Out.substr(0, 200);
  }
  EXPECT_TRUE(fs::is_symlink(Path("link.csv")));
  EXPECT_TRUE(ReadAll(Path("target.csv")) == csv);
}

// --format names what the input is, so raw I/Q can come from standard input
// and a file is read as what the user says it is, whatever its name.
TEST_F(KorvaneDemod, FormatNamesTheInputsType) {
  const std::string demod = Quote(KORVANE_DEMOD_PATH), cf32 = Path("sdr.cf32"), cs8 = Path("sdr.cs8");
  ASSERT_EQ(Run(KORVANE_GEN_PATH, {"--mod", "4", "--iq", "--pulse", "rrc", "--freq", "2500", "--rate", "2400",
                                   "--sample-rate", "48000", "--seconds", "2", "--esn0", "30", "--seed", "5", "-o",
                                   cf32, "--digits", Path("sdr.txt")})
                .Status,
            0);
  {  // the same I/Q as signed 8-bit pairs, full scale 127
    const std::string floats = ReadAll(cf32);
    std::string bytes(floats.size() / 4, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      float v;
      std::memcpy(&v, floats.data() + 4 * i, 4);
      bytes[i] = static_cast<char>(static_cast<std::int8_t>(std::lround(std::clamp(v * 127.0f, -127.0f, 127.0f))));
    }
    std::ofstream(cs8, std::ios::binary) << bytes;
  }
  fs::copy_file(Path("a.wav"), Path("wav.cf32"), fs::copy_options::overwrite_existing);
  const std::string iqDigits = Run(KORVANE_DEMOD_PATH, {"--auto", "--sample-rate", "48000", cf32}).Out;
  const std::string wavDigits = Run(KORVANE_DEMOD_PATH, {"--auto", Path("a.wav")}).Out;
  ASSERT_GT(iqDigits.size(), 1000u);
  struct Case {
    std::string Command;
    int Status;
    std::string Out, Err;  // Err: within stderr
  };
  const Case cases[] = {
      {demod + " --auto --format cf32 --sample-rate 48000 - <" + Quote(cf32), 0, iqDigits, ""},
      {"cat " + Quote(cf32) + " | " + demod + " --auto --format cf32 --sample-rate 48000 -", 0, iqDigits, ""},
      {demod + " --auto --format cs8 --sample-rate 48000 --reference " + Quote(Path("sdr.txt")) + " - <" + Quote(cs8), 0,
       "", "SER 0 ("},
      {demod + " --auto --format wav " + Quote(Path("wav.cf32")), 0, wavDigits, ""},
      {demod + " --auto --format flac " + Quote(Path("a.wav")), 2, "",
       "korvane-demod: " + Path("a.wav") + ": not flac as --format says: WAV, mono, 8000 Hz, 16-bit\n"},
      // Without --format a pipe has no name to tell raw I/Q by.
      {"cat " + Quote(cf32) + " | " + demod + " --auto --sample-rate 48000 -", 2, "", "unsupported format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Command);
    const TProcessResult r = Shell(c.Command);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    if (!c.Out.empty()) {
      EXPECT_TRUE(r.Out == c.Out);
    }
    EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
  }
}

// A damaged file is a file error (2) whichever receiver reads it; a name
// that would split a message line is shown quoted, each message on one line.
TEST_F(KorvaneDemod, BadFilesExitTwoAndEveryMessageIsOneLine) {
  const std::string nan = Path("nan.wav"), newline = Path("two\nlines.wav");
  ASSERT_EQ(Run(KORVANE_GEN_PATH, {"--seconds", "1", "--format", "float", "-o", nan}).Status, 0);
  {
    std::string bytes = ReadAll(nan);
    const float notANumber = std::nanf("");
    std::memcpy(&bytes[bytes.find("data") + 8 + 4 * 100], &notANumber, 4);
    std::ofstream(nan, std::ios::binary) << bytes;
  }
  const std::string p = "korvane-demod: ";
  std::string quoted = Path("two\\nlines.wav");  // as shown: in quotes, the line end written \n
  quoted.insert(quoted.begin(), '"');
  quoted += '"';
  struct Case {
    std::vector<std::string> Args;
    int Status;
    std::string Err;  // the whole of stderr
  };
  const Case cases[] = {
      {{"--auto", nan}, 2, p + nan + ": damaged (samples that are not numbers)\n"},
      {{"--resample", nan}, 2, p + nan + ": damaged (samples that are not numbers)\n"},
      {{newline}, 2, p + quoted + ": File not found\n"},
      {{"--auto", newline}, 2, p + quoted + ": not found\n"},
      {{"--reference", newline, Path("a.wav")}, 2, p + quoted + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const TProcessResult r = Run(KORVANE_DEMOD_PATH, c.Args);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_EQ(r.Err, c.Err);
  }
}

TEST_F(KorvaneDemod, ReadsStandardInputPipesAndFifosToTheirEnd) {
  const std::string a = Quote(Path("a.wav")), demod = Quote(KORVANE_DEMOD_PATH), fifo = Path("fifo");
  const std::string digits = EngineDigits(Path("a.wav"), false) + "\n";
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string commands[] = {
      demod + " - <" + a,                       // standard input, a regular file
      "cat " + a + " | " + demod + " -",        // standard input, a pipe
      demod + " <(cat " + a + ")",              // process substitution
      // a FIFO whose writer comes after the program has opened it
      "{ sleep 0.2; cat " + a + " >" + Quote(fifo) + "; } & " + demod + " " + Quote(fifo) + "; wait",
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const TProcessResult r = Shell(command);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, digits);
    EXPECT_EQ(r.Err, "");
  }
  // A stream with a refused header is said to be one, named as standard input.
  const TProcessResult r = Shell(demod + " - <" + Quote(Path("stereo.wav")));
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Err, "korvane-demod: standard input: Входной файл должен быть в формате: - моно, 8000 Гц, 16-бит "
                   "(this file: stereo, 8000 Hz, 16-bit)\n");
}

// One reference for several files is read once, so a pipe or a FIFO scores
// every file, not only the first; a reference that fails, fails each.
TEST_F(KorvaneDemod, AReferenceGivenOnceScoresEveryFile) {
  const std::string a = Quote(Path("a.wav")), txt = Quote(Path("a.txt")), demod = Quote(KORVANE_DEMOD_PATH);
  const std::string fifo = Path("reference-fifo");
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string commands[] = {
      demod + " --reference " + txt + " " + a + " " + a + " " + a,
      demod + " --reference <(cat " + txt + ") " + a + " " + a + " " + a,
      "cat " + txt + " | " + demod + " --reference - " + a + " " + a + " " + a,
      "{ sleep 0.2; cat " + txt + " >" + Quote(fifo) + "; } & " + demod + " --reference " + Quote(fifo) + " " + a +
          " " + a + " " + a + "; wait",
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const TProcessResult r = Shell(command + " >/dev/null");
    EXPECT_EQ(r.Status, 0);
    std::istringstream lines(r.Err);
    int scored = 0;
    for (std::string line; std::getline(lines, line); ++scored)
      EXPECT_EQ(line.rfind(Path("a.wav") + ": SER 0 (0 errors in ", 0), 0u) << line;
    EXPECT_EQ(scored, 3);
  }
  const TProcessResult r = Run(KORVANE_DEMOD_PATH, {"--reference", "/dev/zero", Path("a.wav"), Path("b.wav")});
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Err, "korvane-demod: /dev/zero: 0x00 at offset 0: transmitted digits are 0..1, then only blanks and line ends\n"
                   "korvane-demod: /dev/zero: 0x00 at offset 0: transmitted digits are 0..1, then only blanks and line ends\n");
}

TEST_F(KorvaneDemod, AFailedWriteIsAnErrorWithTheSystemsReason) {
  struct Case {
    std::vector<std::string> Args;
    std::string Stdout;  // where stdout goes
    std::string Message;
  };
  const std::string a = Path("a.wav"), full = "korvane-demod: write error: No space left on device\n";
  const Case cases[] = {
      {{a}, "/dev/full", full},
      {{"--json", a}, "/dev/full", full},
      {{a, a}, "/dev/full", full},
      {{"--help"}, "/dev/full", full},
      {{"--version"}, "/dev/full", full},
      {{"--symbols", "/dev/full", a}, "/dev/null", "korvane-demod: /dev/full: write error: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const TProcessResult r = Run(KORVANE_DEMOD_PATH, c.Args, c.Stdout);
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, c.Message);
  }
}

TEST_F(KorvaneDemod, WarnsOfSettingsItCannotUseWellAndKeepsTheDigits) {
  struct Case {
    TRunFields Fields;
    std::string Warning;
  };
  const Case cases[] = {
      {{"1800", "0", "400", 0}, "warning: the symbol rate 0 Bd cannot be received"},
      {{"1800", "9000", "400", 0}, "warning: the symbol rate 9000 Bd is above the sample rate (8000 Hz)"},
      {{"4100", "200", "100", 0}, "warning: the carrier 4100 Hz is above half the sample rate (4000 Hz)"},
      {{"3900", "200", "400", 0}, "warning: the receive band reaches 4100 Hz (carrier + band/2)"},
  };
  const std::string a = Path("a.wav");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Warning);
    const TProcessResult r =
        Run(KORVANE_DEMOD_PATH, {"--freq", c.Fields.Freq, "--rate", c.Fields.Rate, "--band", c.Fields.Band, a});
    EXPECT_EQ(r.Err.rfind("korvane-demod: " + a + ": " + c.Warning, 0), 0u) << r.Err;
    // What the window would give: the same digits, or the same fault.
    try {
      const std::string digits = EngineDigits(a, false, c.Fields);
      EXPECT_EQ(r.Status, 0) << r.Err;
      EXPECT_EQ(r.Out, digits + "\n");
    } catch (const std::exception& e) {
      EXPECT_EQ(r.Status, 1);
      EXPECT_NE(r.Err.find(std::string(": ") + e.what() + "\n"), std::string::npos) << r.Err;
    }
  }
  EXPECT_EQ(Run(KORVANE_DEMOD_PATH, {a}).Err, "");  // the defaults are fine
}

TEST_F(KorvaneDemod, JsonStaysValidForNamesThatAreNotUtf8) {
  const std::string bad = Path("bad\xff\xfe.wav");
  fs::copy_file(Path("a.wav"), bad, fs::copy_options::overwrite_existing);
  for (const std::string& file : {bad, Path("missing\xc3.wav")}) {
    const TProcessResult r = Run(KORVANE_DEMOD_PATH, {"--json", file});
    const nlohmann::json j = nlohmann::json::parse(r.Out);  // throws on invalid UTF-8
    const std::string shown = j["file"];
    EXPECT_EQ(shown.substr(shown.size() - 4), ".wav");
    EXPECT_NE(shown.find("\xef\xbf\xbd"), std::string::npos);  // U+FFFD in place of the stray bytes
    EXPECT_EQ(j["status"], r.Status);
  }
}

// The coherent receiver prints what the classic one prints: one line of
// digits (digit k at 2 pi k / M, here with the initial phase near 0), or
// "FILE: digits" per file, the score line with --reference, the same CSV
// columns, and in JSON the receiver, the estimate and the rotation.
TEST_F(KorvaneDemod, CoherentReceiverPrintsInTheSameForm) {
  const std::string c = Path("c.wav"), digits = Path("c.txt");
  ASSERT_EQ(Run(KORVANE_GEN_PATH, {"--mod", "4", "--pulse", "rrc", "--seconds", "8", "--esn0", "18", "--phase", "20",
                                   "--seed", "4", "-o", c, "--digits", digits})
                .Status,
            0);
  const std::string sent = ReadAll(digits).substr(0, ReadAll(digits).find('\n'));

  const TProcessResult one = Run(KORVANE_DEMOD_PATH, {"--auto", "--reference", digits, c});
  ASSERT_EQ(one.Status, 0) << one.Err;
  ASSERT_EQ(one.Out.back(), '\n');
  const std::string line = one.Out.substr(0, one.Out.size() - 1);
  EXPECT_EQ(line.find_first_not_of("0123"), std::string::npos) << line;
  EXPECT_NE(sent.find(line.substr(10, 1500)), std::string::npos);  // the sent digits themselves
  EXPECT_EQ(one.Err.rfind("SER 0 (0 errors in ", 0), 0u) << one.Err;

  const TProcessResult two = Run(KORVANE_DEMOD_PATH, {"--receiver", "coherent", "--mod", "4", c, Path("a.wav")});
  EXPECT_EQ(two.Status, 0) << two.Err;
  EXPECT_EQ(two.Out.rfind(c + ": " + line + "\n", 0), 0u);
  const std::size_t second = two.Out.find(Path("a.wav") + ": ");
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(two.Out[second - 1], '\n');

  // Differential digits: the phase change from one symbol to the next.
  const TProcessResult diff = Run(KORVANE_DEMOD_PATH, {"--auto", "--differential", c});
  ASSERT_EQ(diff.Status, 0);
  std::string changes;
  for (std::size_t i = 1; i < line.size(); ++i) changes += static_cast<char>('0' + (line[i] - line[i - 1] + 4) % 4);
  EXPECT_EQ(diff.Out.substr(1), changes + "\n");

  const TProcessResult json = Run(KORVANE_DEMOD_PATH, {"--auto", "--json", "--symbols", Path("cs.csv"), c});
  ASSERT_EQ(json.Status, 0);
  const nlohmann::json j = nlohmann::json::parse(json.Out);
  EXPECT_EQ(j["receiver"], "coherent");
  EXPECT_EQ(j["settings"]["phases"], "auto");
  EXPECT_NEAR(j["estimate"]["carrier_hz"].get<double>(), 1800.0, 0.5);
  EXPECT_NEAR(j["estimate"]["symbol_rate"].get<double>(), 200.0, 0.2);
  EXPECT_EQ(j["estimate"]["phases"], 4);
  EXPECT_EQ(j["estimate"]["pulse"], "rrc");
  for (const char* key : {"rolloff", "esn0_db", "evm_percent", "confidence"}) EXPECT_TRUE(j["estimate"].contains(key)) << key;
  EXPECT_FALSE(j["estimate"].contains("paths"));  // a clean recording: the equalizer stays out
  EXPECT_EQ(j["rotation"], 0);
  EXPECT_EQ(j["digits"], line);
  // A steady signal is one transmission, its digits the line's.
  ASSERT_EQ(j["bursts"].size(), 1u);
  EXPECT_EQ(j["bursts"][0]["digits"], line);
  EXPECT_NEAR(j["bursts"][0]["carrier_hz"].get<double>(), 1800.0, 0.5);
  EXPECT_EQ(j["bursts"][0]["sweep_hz_per_s"], 0.0);
  EXPECT_LT(j["bursts"][0]["start_s"].get<double>(), j["bursts"][0]["end_s"].get<double>());
  std::ifstream csv(Path("cs.csv"));
  std::string header;
  std::getline(csv, header);
  EXPECT_EQ(header, "index,sample,time_s,digit,i,q,phase_err,carrier_lock,clock_lock,burst");
}

// A recording with a fixed echo (korvane-gen --channel static2): without the
// equalizer many digits go wrong; by default it finds the echo, takes it
// out, and names both paths in the JSON estimate. On a clean recording
// the default gives --equalizer off's output to the byte.
TEST_F(KorvaneDemod, EqualizerTakesOutAnEchoAndNamesThePaths) {
  const std::string echo = Path("echo.wav"), digits = Path("echo.txt"), clean = Path("clean.wav");
  const std::vector<std::string> signal = {"--mod", "4", "--pulse", "rrc", "--rate", "2400", "--seconds", "6",
                                           "--esn0", "20", "--seed", "8"};
  std::vector<std::string> args = signal;
  args.insert(args.end(), {"--channel", "static2", "-o", echo, "--digits", digits});
  ASSERT_EQ(Run(KORVANE_GEN_PATH, args).Status, 0);
  args = signal;
  args.insert(args.end(), {"-o", clean});
  ASSERT_EQ(Run(KORVANE_GEN_PATH, args).Status, 0);
  const std::vector<std::string> told = {"--receiver", "coherent", "--mod", "4", "--rate", "2400", "--json",
                                         "--reference", digits};
  const auto json = [&](std::vector<std::string> extra, const std::string& file) {
    extra.insert(extra.begin(), told.begin(), told.end());
    extra.push_back(file);
    const TProcessResult r = Run(KORVANE_DEMOD_PATH, extra);
    EXPECT_EQ(r.Status, 0) << r.Err;
    return nlohmann::json::parse(r.Out);
  };
  const nlohmann::json off = json({"--equalizer", "off"}, echo);
  EXPECT_GT(off["score"]["ser"].get<double>(), 0.05);
  EXPECT_FALSE(off["estimate"].contains("paths"));
  const nlohmann::json equalized = json({}, echo);
  EXPECT_EQ(equalized["score"]["errors"], 0);
  const nlohmann::json& paths = equalized["estimate"]["paths"];
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0]["delay_ms"], 0.0);
  EXPECT_EQ(paths[0]["power_db"], 0.0);
  EXPECT_NEAR(paths[1]["delay_ms"].get<double>(), 1.0, 0.05);
  EXPECT_NEAR(paths[1]["power_db"].get<double>(), -3.0, 1.0);

  const std::vector<std::string> plain = {"--receiver", "coherent", "--mod", "4", "--rate", "2400", "--json", clean};
  std::vector<std::string> withOff = plain;
  withOff.insert(withOff.begin(), {"--equalizer", "off"});
  EXPECT_EQ(Run(KORVANE_DEMOD_PATH, plain).Out, Run(KORVANE_DEMOD_PATH, withOff).Out);
}

// I/Q from a radio, faster than the receiver takes, is decimated on the way
// in: the digits are right and the carrier offset, the sample count and the
// symbol log are in the recording's terms, whether the file is surveyed
// across (a file) or on its start (a pipe), and with a nominal carrier.
TEST_F(KorvaneDemod, RadioRatesDecodeInTheRecordingsTerms) {
  const std::string cu8 = Path("radio.cu8"), cf32 = Path("radio.cf32"), sent = Path("radio.txt"), sent2 = Path("radio2.txt");
  ASSERT_EQ(Run(KORVANE_GEN_PATH, {"--iq", "--sample-rate", "1000000", "--mod", "4", "--pulse", "rrc", "--rate", "9600",
                                   "--freq", "-200000", "--seconds", "0.5", "--esn0", "20", "--seed", "3", "-o", cu8,
                                   "--digits", sent})
                .Status,
            0);
  ASSERT_EQ(Run(KORVANE_GEN_PATH, {"--iq", "--sample-rate", "1000000", "--mod", "2", "--pulse", "rrc", "--rate", "9600",
                                   "--freq", "310000", "--seconds", "0.3", "--esn0", "20", "--seed", "5", "-o", cf32,
                                   "--digits", sent2})
                .Status,
            0);
  const std::string demod = Quote(KORVANE_DEMOD_PATH) + " --json --sample-rate 1000000 ";
  struct TCase {
    std::string Command;
    double CarrierHz;
    int Samples;
  };
  const TCase cases[] = {
      {demod + "--auto --reference " + Quote(sent) + " --symbols " + Quote(Path("radio.csv")) + " " + Quote(cu8),
       -200000, 500000},
      {"cat " + Quote(cu8) + " | " + demod + "--auto --format cu8 --reference " + Quote(sent) + " -", -200000, 500000},
      {demod + "--auto --freq 310010 --reference " + Quote(sent2) + " " + Quote(cf32), 310000, 300000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Command);
    const TProcessResult r = Shell(c.Command);
    ASSERT_EQ(r.Status, 0) << r.Err;
    const nlohmann::json j = nlohmann::json::parse(r.Out);
    EXPECT_NEAR(j["estimate"]["carrier_hz"].get<double>(), c.CarrierHz, 2.0);
    EXPECT_NEAR(j["estimate"]["symbol_rate"].get<double>(), 9600.0, 0.5);
    EXPECT_EQ(j["samples"], c.Samples);
    EXPECT_EQ(j["score"]["errors"], 0);
    EXPECT_GT(j["score"]["compared"].get<int>(), c.Samples / 110);
  }
  // The symbol log counts samples and seconds of the recording.
  std::ifstream csv(Path("radio.csv"));
  std::string row, last;
  while (std::getline(csv, row)) last = row;
  std::istringstream fields(last);
  std::string index, sample, seconds;
  std::getline(fields, index, ',');
  std::getline(fields, sample, ',');
  std::getline(fields, seconds, ',');
  EXPECT_NEAR(std::stod(sample), 500000.0, 2000.0) << last;
  EXPECT_NEAR(std::stod(seconds), 0.5, 0.002) << last;

  // A sample that is no number damages a fast capture as any other.
  std::vector<float> floats(2 * 300000, 0.01f);
  floats[2 * 150001 + 1] = std::nanf("");
  std::ofstream(Path("nan.cf32"), std::ios::binary)
      .write(reinterpret_cast<const char*>(floats.data()), static_cast<std::streamsize>(floats.size() * sizeof(float)));
  const TProcessResult nan = Run(KORVANE_DEMOD_PATH, {"--auto", "--sample-rate", "1000000", Path("nan.cf32")});
  EXPECT_EQ(nan.Status, 2);
  EXPECT_NE(nan.Err.find("damaged (samples that are not numbers)"), std::string::npos) << nan.Err;
  // Real recordings stay within the receivers' own rates.
  const TProcessResult real = Run(KORVANE_DEMOD_PATH, {"--auto", "--format", "rf32_le", "--sample-rate", "1000000", cu8});
  EXPECT_EQ(real.Status, 2);
  EXPECT_NE(real.Err.find("sample rate 1000000 Hz is outside the 4000 Hz to 192000 Hz the receivers take"),
            std::string::npos)
      << real.Err;
}

// --plot: four PNG pictures per file beside the usual output, which stays
// the same to the byte; several files take their names into the prefix.
TEST_F(KorvaneDemod, PlotWritesFourPicturesAndTheSameDigits) {
  const std::string a = Path("a.wav"), b = Path("b.wav");
  const char* kNames[] = {"constellation", "eye", "spectrum", "spectrogram"};
  auto isPng = [](const std::string& path) { return ReadAll(path).rfind("\x89PNG\r\n\x1a\n", 0) == 0; };
  for (const std::vector<std::string>& receiver : {std::vector<std::string>{"--mod", "2"}, std::vector<std::string>{"--auto"}}) {
    SCOPED_TRACE(receiver[0]);
    std::vector<std::string> args = receiver;
    args.push_back("--json");
    args.push_back(a);
    const TProcessResult without = Run(KORVANE_DEMOD_PATH, args);
    args.insert(args.begin(), {"--plot", Path("one")});
    const TProcessResult with = Run(KORVANE_DEMOD_PATH, args);
    ASSERT_EQ(with.Status, 0) << with.Err;
    EXPECT_EQ(with.Out, without.Out);
    for (const char* name : kNames) EXPECT_TRUE(isPng(Path(std::string("one-") + name + ".png"))) << name;
  }
  const TProcessResult two = Run(KORVANE_DEMOD_PATH, {"--plot", Path("two"), a, b});
  ASSERT_EQ(two.Status, 0) << two.Err;
  for (const char* file : {"a", "b"})
    for (const char* name : kNames) EXPECT_TRUE(isPng(Path(std::string("two-") + file + "-" + name + ".png"))) << name;
  const TProcessResult failed = Run(KORVANE_DEMOD_PATH, {"--plot", Path("none/x"), a});
  EXPECT_EQ(failed.Status, 2);
  EXPECT_NE(failed.Err.find(Path("none/x") + "-constellation.png"), std::string::npos) << failed.Err;
}

// No PSK signal: the file's message says what was seen, no digits, exit 1.
TEST_F(KorvaneDemod, CoherentReceiverFindingNoSignalPrintsNoDigits) {
  std::mt19937_64 rng(5);
  std::normal_distribution<double> noise(0.0, 3000.0);
  std::vector<std::int16_t> samples(40000);
  for (std::int16_t& v : samples) v = static_cast<std::int16_t>(std::lround(noise(rng)));
  WriteWav(Path("noise.wav"), samples);
  WriteWav(Path("silence.wav"), std::vector<std::int16_t>(40000, 0));
  for (const std::string name : {"noise.wav", "silence.wav"}) {
    SCOPED_TRACE(name);
    const TProcessResult r = Run(KORVANE_DEMOD_PATH, {"--auto", Path(name)});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err.rfind("korvane-demod: " + Path(name) + ": no PSK signal found (", 0), 0u) << r.Err;
  }
}

// --receiver classic is the default, to the byte: digits, score, log, JSON.
TEST_F(KorvaneDemod, ClassicReceiverIsTheDefaultToTheByte) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{Path("a.wav")}, {"--afc", "--mod", "4", Path("b.wav")},
        {"--json", "--reference", Path("a.txt"), Path("a.wav")}, {"--symbols", Path("k.csv"), Path("b.wav")}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const TProcessResult plain = Run(KORVANE_DEMOD_PATH, args);
    const std::string log = fs::exists(Path("k.csv")) ? ReadAll(Path("k.csv")) : "";
    std::vector<std::string> classic = args;
    classic.insert(classic.begin(), {"--receiver", "classic"});
    const TProcessResult explicitly = Run(KORVANE_DEMOD_PATH, classic);
    EXPECT_EQ(explicitly.Status, plain.Status);
    EXPECT_EQ(explicitly.Out, plain.Out);
    EXPECT_EQ(explicitly.Err, plain.Err);
    if (!log.empty()) {
      EXPECT_EQ(ReadAll(Path("k.csv")), log);
    }
  }
  EXPECT_EQ(Run(KORVANE_DEMOD_PATH, {Path("a.wav")}).Out, EngineDigits(Path("a.wav"), false) + "\n");
}

// A WAV header for a stereo 16-bit recording at rate, then the samples.
std::vector<unsigned char> StereoWav(const std::vector<std::int16_t>& left, const std::vector<std::int16_t>& right, std::uint32_t rate) {
  std::vector<std::int16_t> frames;
  for (std::size_t i = 0; i < left.size(); ++i) frames.insert(frames.end(), {left[i], right[i]});
  std::vector<unsigned char> b = WavBytes(frames);
  const std::uint32_t fields[][2] = {{22, 2}, {24, rate}, {28, rate * 4}, {32, 4}};
  for (const auto& [at, value] : fields)
    for (std::uint32_t k = 0; k < (at == 22 || at == 32 ? 2u : 4u); ++k) b[at + k] = static_cast<unsigned char>(value >> (8 * k));
  return b;
}

// --resample: a canonical file reads as without it; a 48 kHz stereo file of
// the same signal decodes as the 8000 Hz one, from a file or standard input;
// a recording loud enough to clip after the filter says how many samples.
TEST_F(KorvaneDemod, ResampleReadsOtherRecordings) {
  constexpr double kMaxDifferentDigits = 0.01;  // of the digits decided; the band limit rounds the phase jumps
  const std::string a = Path("a.wav");
  const TProcessResult plain = Run(KORVANE_DEMOD_PATH, {a});
  const TProcessResult resampled = Run(KORVANE_DEMOD_PATH, {"--resample", a});
  EXPECT_EQ(resampled.Status, 0);
  EXPECT_EQ(resampled.Out, plain.Out);
  EXPECT_EQ(resampled.Err, "");

  TPskSettings s;
  s.SampleCount = 3 * 8000;
  s.EsN0dB = 25.0;
  s.Seed = 9;
  WriteWav(Path("native.wav"), GeneratePsk(s).Samples);
  s.SampleRate = 48000.0;
  s.SampleCount = 3 * 48000;
  const TPskSignal high = GeneratePsk(s);
  const std::vector<unsigned char> wav = StereoWav(high.Samples, high.Samples, 48000);
  std::ofstream(Path("high.wav"), std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  const std::string want = EngineDigits(Path("native.wav"), false);
  for (const std::string& input : {Path("high.wav"), std::string("-")}) {
    SCOPED_TRACE(input);
    const TProcessResult r = Shell(Quote(KORVANE_DEMOD_PATH) + " --resample " + Quote(input) + " <" + Quote(Path("high.wav")));
    EXPECT_EQ(r.Status, 0);
    ASSERT_EQ(r.Out.size(), want.size() + 1) << r.Err;
    std::size_t different = 0;
    for (std::size_t i = 0; i < want.size(); ++i) different += r.Out[i] != want[i];
    EXPECT_LE(static_cast<double>(different), kMaxDifferentDigits * static_cast<double>(want.size()));
  }

  s.Amplitude = 32767.0;
  s.EsN0dB.reset();
  const TPskSignal loud = GeneratePsk(s);
  const std::vector<unsigned char> loudWav = StereoWav(loud.Samples, loud.Samples, 48000);
  std::ofstream(Path("loud.wav"), std::ios::binary).write(reinterpret_cast<const char*>(loudWav.data()), static_cast<std::streamsize>(loudWav.size()));
  const TProcessResult r = Run(KORVANE_DEMOD_PATH, {"--resample", Path("loud.wav")});
  EXPECT_EQ(r.Status, 0);
  EXPECT_NE(r.Err.find(": warning: "), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(" samples clipped to the 16-bit range while converting to 8000 Hz\n"), std::string::npos) << r.Err;
}

// Frames sent by korvane-gen come back byte for byte, through either
// receiver, at the time they were sent, as lines, as KISS (the frames
// escaped, one after another) and in JSON; the summary goes to stderr.
TEST_F(KorvaneDemod, FramesSentComeBackByteForByte) {
  struct Row {
    const char* Name;
    std::vector<std::string> Gen, Demod;
  };
  const Row rows[] = {
      {"classic, nrzi", {"--seconds", "20", "--line", "nrzi"}, {"--line", "nrzi"}},
      {"coherent, g3ruh,nrzi at 1200 Bd",
       {"--rate", "1200", "--pulse", "rrc", "--seconds", "4", "--esn0", "20", "--line", "g3ruh,nrzi"},
       {"--auto", "--line", "g3ruh,nrzi"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const std::string wav = Path("f.wav"), kiss = Path("f.kiss");
    std::vector<std::string> gen = row.Gen;
    gen.insert(gen.end(), {"--frames", "ax25", "-o", wav, "--digits", Path("f.txt")});
    ASSERT_EQ(Run(KORVANE_GEN_PATH, gen).Status, 0);
    std::vector<std::string> sent;
    std::istringstream companion(ReadAll(Path("f.txt.frames")));
    for (std::string line; std::getline(companion, line);) sent.push_back(line);
    ASSERT_GE(sent.size(), 2u);

    std::vector<std::string> demod = row.Demod;
    demod.insert(demod.end(), {"--frames", "ax25", "--kiss", kiss, wav});
    const TProcessResult r = Run(KORVANE_DEMOD_PATH, demod);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "korvane-demod: " + wav + ": " + std::to_string(sent.size()) + " frames, 0 failed the check\n");
    std::istringstream out(r.Out);
    std::string expectedKiss;
    double previous = 0.0;
    for (const std::string& hex : sent) {
      std::string file, time, length, got, header;
      out >> file >> time >> length >> got;
      std::getline(out, header);
      EXPECT_EQ(file, wav + ":");
      EXPECT_EQ(got, hex);
      EXPECT_EQ(std::stoul(length), hex.size() / 2);
      EXPECT_GT(std::stod(time), previous);  // after the preamble, in order
      previous = std::stod(time);
      EXPECT_EQ(header.rfind(" N0CALL", 0), 0u) << header;
      expectedKiss += '\xC0';
      expectedKiss += '\0';
      for (std::size_t i = 0; i < hex.size(); i += 2) {
        const char b = static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        if (b == '\xC0' || b == '\xDB') expectedKiss += {'\xDB', b == '\xC0' ? '\xDC' : '\xDD'};
        else expectedKiss += b;
      }
      expectedKiss += '\xC0';
    }
    EXPECT_EQ(ReadAll(kiss), expectedKiss);
    // The frames reach a device directly; a failed write is the run's failure.
    std::vector<std::string> full = row.Demod;
    full.insert(full.end(), {"--frames", "ax25", "--kiss", "/dev/full", wav});
    const TProcessResult refused = Run(KORVANE_DEMOD_PATH, full, "/dev/null");
    EXPECT_EQ(refused.Status, 2);
    EXPECT_NE(refused.Err.find("\nkorvane-demod: /dev/full: write error: No space left on device\n"), std::string::npos)
        << refused.Err;

    demod.push_back("--json");
    const nlohmann::json j = nlohmann::json::parse(Run(KORVANE_DEMOD_PATH, demod).Out);
    ASSERT_EQ(j["frames"].size(), sent.size());
    EXPECT_EQ(j["frames_valid"], sent.size());
    EXPECT_EQ(j["frames_failed"], 0);
    EXPECT_EQ(j["frames"][0]["hex"], sent[0]);
    EXPECT_EQ(j["frames"][0]["crc_ok"], true);
    EXPECT_EQ(j["frames"][0]["ax25"]["destination"]["call"], "CQ");
    EXPECT_LT(j["frames"][0]["start_s"].get<double>(), j["frames"][0]["end_s"].get<double>());
  }
}

TEST_F(KorvaneDemod, Psk31TextComesBack) {
  const std::string text = "CQ CQ de N0CALL: the quick brown fox jumps over the lazy dog 0123456789";
  const std::string wav = Path("p.wav");
  ASSERT_EQ(Run(KORVANE_GEN_PATH, {"--text", text, "--freq", "1000", "--esn0", "20", "-o", wav, "--digits", Path("p.txt")}).Status,
            0);
  EXPECT_EQ(ReadAll(Path("p.txt.text")), text + "\n");
  const TProcessResult r = Run(KORVANE_DEMOD_PATH, {"--auto", "--frames", "psk31", wav});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, text + "\n");
  EXPECT_EQ(r.Err, "korvane-demod: " + wav + ": " + std::to_string(text.size()) + " characters of text\n");
}

// No valid frame is no failure: exit 0, nothing on stdout, the summary
// says so, and the KISS file is written (empty). A failed run writes none
// and leaves a file already there as it was; a name that cannot be written
// is refused before any recording is read.
TEST_F(KorvaneDemod, NoValidFrameIsASummaryAndAFailedRunLeavesNoKissFile) {
  const std::string kiss = Path("none.kiss");
  const TProcessResult r = Run(KORVANE_DEMOD_PATH, {"--frames", "ax25", "--kiss", kiss, Path("a.wav")});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err.rfind("korvane-demod: " + Path("a.wav") + ": no valid frame (", 0), 0u) << r.Err;
  EXPECT_TRUE(fs::exists(kiss));
  EXPECT_EQ(fs::file_size(kiss), 0u);

  fs::remove(kiss);
  const TProcessResult failed = Run(KORVANE_DEMOD_PATH, {"--frames", "ax25", "--kiss", kiss, Path("a.wav"), Path("missing.wav")});
  EXPECT_EQ(failed.Status, 2);
  EXPECT_FALSE(fs::exists(kiss));

  std::ofstream(kiss) << "kept";
  EXPECT_EQ(Run(KORVANE_DEMOD_PATH, {"--frames", "ax25", "--kiss", kiss, Path("missing.wav")}).Status, 2);
  EXPECT_EQ(ReadAll(kiss), "kept");

  const std::string nowhere = Path("no-such-folder") + "/f.kiss";
  const TProcessResult unopened = Run(KORVANE_DEMOD_PATH, {"--frames", "ax25", "--kiss", nowhere, Path("a.wav")});
  EXPECT_EQ(unopened.Status, 2);
  EXPECT_EQ(unopened.Err, "korvane-demod: " + nowhere + ": No such file or directory\n");
}

// A cut recording: every receiver and every way in decodes what is there
// and says, in the same words, how many samples are missing; the default
// receiver's digits are those of the samples that are there.
TEST_F(KorvaneDemod, ACutRecordingIsDecodedWithAWarning) {
  std::string bytes = ReadAll(Path("a.wav"));  // 24000 samples
  bytes.resize(44 + 2 * 14400 + 1);            // and a byte of the next
  std::ofstream(Path("cut.wav"), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const std::string cut = Quote(Path("cut.wav")), demod = Quote(KORVANE_DEMOD_PATH);
  const std::string note = ": warning: truncated: 9600 of 24000 samples missing; the 14400 samples before are decoded\n";
  const std::string digits = EngineDigits(Path("cut.wav"), false) + "\n";
  ASSERT_GT(digits.size(), 300u);  // the samples there are decoded (1.8 s of 200 Bd)
  for (const char* receiver : {"", "--resample", "--auto"}) {
    for (const bool pipe : {false, true}) {
      const std::string command =
          pipe ? "cat " + cut + " | " + demod + " " + receiver + " -" : demod + " " + receiver + " " + cut;
      SCOPED_TRACE(command);
      const TProcessResult r = Shell(command);
      EXPECT_EQ(r.Status, 0);
      EXPECT_EQ(r.Err, std::string("korvane-demod: ") + (pipe ? "standard input" : Path("cut.wav")) + note);
      if (std::string(receiver) != "--auto")
        EXPECT_EQ(r.Out, digits);
      else
        EXPECT_GT(r.Out.size(), 300u);
    }
  }
}

// An I/Q recording's carrier is an offset from its centre: negative, zero
// or positive, within half the sample rate, as the window runs it. A real
// recording's stays above 0 Hz.
TEST_F(KorvaneDemod, AnIqOffsetMayBeNegativeOrZero) {
  const std::string a = Path("a.wav"), p = "korvane-demod: ";
  for (const char* offset : {"-2500", "0", "2500"}) {
    SCOPED_TRACE(offset);
    const std::string iq = Path("offset.cf32"), sent = Path("offset.txt");
    ASSERT_EQ(Run(KORVANE_GEN_PATH, {"--iq", "--sample-rate", "16000", "--freq", offset, "--mod", "4", "--seconds", "2",
                                     "--esn0", "20", "-o", iq, "--digits", sent})
                  .Status,
              0);
    const TProcessResult r = Run(KORVANE_DEMOD_PATH, {"--receiver", "coherent", "--sample-rate", "16000", "--freq", offset,
                                                      "--rate", "200", "--mod", "4", "--reference", sent, iq});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err.rfind("SER 0 (0 errors in ", 0), 0u) << r.Err;
  }
  struct Case {
    std::vector<std::string> Args;
    std::string Message;
  };
  const std::string iq = Path("offset.cf32");
  const Case refused[] = {
      {{"--receiver", "coherent", "--freq", "-1800", a}, p + a + ": carrier must be above 0 Hz and below half the sample rate\n"},
      {{"--receiver", "coherent", "--freq", "0", a}, p + a + ": carrier must be above 0 Hz and below half the sample rate\n"},
      {{"--receiver", "coherent", "--sample-rate", "16000", "--freq", "-8000", iq},
       p + iq + ": carrier must lie within +-half the sample rate\n"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const TProcessResult r = Run(KORVANE_DEMOD_PATH, c.Args);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, c.Message);
  }
}

// A result the receiver doubts keeps its digits and exit status 0, and says
// so on stderr; a pure tone or a square wave is no PSK at all; a clean
// signal says nothing.
TEST_F(KorvaneDemod, SaysWhenTheDigitsAreLikelyWrong) {
  const std::string fast = Path("fast.wav"), tone = Path("tone.wav"), square = Path("square.wav");
  ASSERT_EQ(Run(KORVANE_GEN_PATH, {"--rate", "2400", "--seconds", "2", "--esn0", "20", "-o", fast}).Status, 0);
  std::vector<std::int16_t> sine(24000), alternating(24000);
  for (std::size_t i = 0; i < sine.size(); ++i) {
    sine[i] = static_cast<std::int16_t>(std::lround(20000.0 * std::sin(2.0 * M_PI * 1800.0 * static_cast<double>(i) / 8000.0)));
    alternating[i] = i % 2 ? -32767 : 32767;  // full scale at 4000 Hz
  }
  WriteWav(tone, sine);
  WriteWav(square, alternating);
  struct Case {
    std::vector<std::string> Args;
    int Status;
    std::string Err;  // a regular expression over the whole of stderr
  };
  const std::string p = "korvane-demod: ";
  const Case cases[] = {
      {{"--receiver", "coherent", fast}, 0,
       p + fast + ": low confidence 0\\.[01][0-9] \\(EVM [0-9]+ %\\); the digits are likely wrong\n"},
      {{"--auto", tone}, 1, p + tone + ": no PSK signal found \\(a pure tone at 1800\\.0 Hz, no modulation\\)\n"},
      {{"--receiver", "coherent", tone}, 1, p + tone + ": no PSK signal found \\(a pure tone at 1800\\.0 Hz, no modulation\\)\n"},
      {{"--auto", square}, 1, p + square + ": no PSK signal found \\(a pure tone at 4000\\.0 Hz, no modulation\\)\n"},
      {{"--auto", Path("a.wav")}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const TProcessResult r = Run(KORVANE_DEMOD_PATH, c.Args);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_TRUE(std::regex_match(r.Err, std::regex(c.Err))) << r.Err;
    EXPECT_EQ(r.Out.empty(), c.Status != 0);  // the doubted digits are still printed
  }
}

// Endless input: a header's declared size ends the reading (the digits of
// the recording itself); what declares none is refused past the input limit.
TEST_F(KorvaneDemod, EndlessInputEndsAtTheHeadersSizeOrTheLimit) {
  const std::string a = Quote(Path("a.wav")), demod = Quote(KORVANE_DEMOD_PATH), zero = Path("zero.cf32");
  fs::remove(zero);
  fs::create_symlink("/dev/zero", zero);
  const std::string digits = EngineDigits(Path("a.wav"), false) + "\n";
  struct TCase {
    std::string Command;
    int Status;
    std::string Err;  // "" for none
  } cases[] = {
      {"{ cat " + a + "; cat /dev/zero; } | " + demod + " -", 0, ""},
      {"{ cat " + a + "; cat /dev/zero; } | " + demod + " --resample -", 0, ""},
      {"{ cat " + a + "; cat /dev/zero; } | " + demod + " --auto -", 0, ""},
      {"KORVANE_INPUT_LIMIT=8M " + demod + " --auto --sample-rate 8000 " + Quote(zero), 2,
       "korvane-demod: " + zero + ": longer than the input limit of 8.0 MiB (KORVANE_INPUT_LIMIT sets it)\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Command);
    const TProcessResult r = Shell(c.Command);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_EQ(r.Err, c.Err);
    if (c.Status == 0 && c.Command.find("--auto") == std::string::npos) {
      EXPECT_EQ(r.Out, digits);
    }
  }
}

TEST(KorvaneGen, RejectsBadOptionsAndWritesTheDigits) {
  const fs::path dir = fs::temp_directory_path();
  const std::string wav = (dir / ("korvane_gen_" + std::to_string(::getpid()) + ".wav")).string();
  const std::string command = Quote(KORVANE_GEN_PATH) + " --samples 8001 --mod 8 -o " + Quote(wav) + " >/dev/null 2>&1";
  ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
  EXPECT_EQ(fs::file_size(wav), 44u + 2 * 8001);
  fs::remove(wav);
  for (const char* bad : {" --mod 3", " --rate 0", " --seconds -1", ""}) {
    SCOPED_TRACE(bad);
    const std::string c = Quote(KORVANE_GEN_PATH) + bad + (*bad ? " -o " + Quote(wav) : "") + " >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(c.c_str())), 1);
  }
}

}  // namespace
