// korvane-demod's command line read without a process: what each option
// accepts, and that every refusal names the program and says what the
// option takes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "KorvaneVersion.h"
#include "cli/demod/DemodOptions.h"

namespace {

TDemodCommand Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "korvane-demod");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseDemodCommand(static_cast<int>(argv.size()), argv.data());
}

TEST(DemodOptions, RefusesAnyValueOutsideWhatTheOptionTakes) {
  struct Case {
    std::vector<std::string> Args;
    std::string Message;  // the whole first line of stderr
  };
  const std::string mod = "korvane-demod: --mod takes the number of phases, exactly 2, 4 or 8; got ";
  const std::string jobs = "korvane-demod: -j/--jobs takes a whole number of files, 1 or more; got ";
  const std::string skip = "korvane-demod: --skip takes a whole number of symbols, 0 or more; got ";
  const std::string needs = " needs the coherent receiver (--receiver coherent or --auto)";
  const Case cases[] = {
      {{"--mod", "", "a.wav"}, mod + "''"},
      {{"--mod", " 4", "a.wav"}, mod + "' 4'"},
      {{"--mod", "4 ", "a.wav"}, mod + "'4 '"},
      {{"--mod", "0x4", "a.wav"}, mod + "'0x4'"},
      {{"--mod", "04", "a.wav"}, mod + "'04'"},
      {{"--mod", "+4", "a.wav"}, mod + "'+4'"},
      {{"--mod", "3", "a.wav"}, mod + "'3'"},
      {{"-j", "0", "a.wav"}, jobs + "'0'"},
      {{"--jobs", "-2", "a.wav"}, jobs + "'-2'"},
      {{"-j", "1.5", "a.wav"}, jobs + "'1.5'"},
      {{"-j", "", "a.wav"}, jobs + "''"},
      {{"-j", "99999999999999999999", "a.wav"}, jobs + "'99999999999999999999'"},
      {{"--skip", "-1", "a.wav"}, skip + "'-1'"},
      {{"--skip", "5e1", "a.wav"}, skip + "'5e1'"},
      {{"--symbols", "", "a.wav"}, "korvane-demod: --symbols takes a file name; got an empty one"},
      {{"--reference", "", "a.wav"}, "korvane-demod: --reference takes a file name; got an empty one"},
      {{"--symbols", "s.csv", "a.wav", "b.wav"}, "korvane-demod: --symbols takes a single input file; got 2"},
      {{"--reference", "r1", "--reference", "r2", "a.wav", "b.wav", "c.wav"},
       "korvane-demod: --reference: give one for all files or one per file; got 2 for 3 files"},
      {{}, "korvane-demod: no recording given: name one or more WAV files, or - for standard input"},
      {{"--bogus", "a.wav"}, "korvane-demod: The following argument was not expected: --bogus"},
      // The two receivers' options do not mix; the coherent receiver's values are a value or auto.
      {{"--receiver", "coherent", "--band", "400", "a.wav"},
       "korvane-demod: --band belongs to the classic receiver; the coherent receiver finds the band itself"},
      {{"--auto", "--afc", "a.wav"},
       "korvane-demod: --afc belongs to the classic receiver; the coherent receiver follows the carrier itself"},
      {{"--pulse", "rrc", "a.wav"}, "korvane-demod: --pulse" + needs},
      {{"--rolloff", "0.5", "a.wav"}, "korvane-demod: --rolloff" + needs},
      {{"--differential", "a.wav"}, "korvane-demod: --differential" + needs},
      {{"--mod", "auto", "a.wav"}, "korvane-demod: --mod auto" + needs},
      {{"--freq", "auto", "a.wav"}, "korvane-demod: --freq auto" + needs},
      {{"--auto", "--receiver", "classic", "a.wav"},
       "korvane-demod: --auto is the coherent receiver's; it cannot go with --receiver classic"},
      {{"--receiver", "fast", "a.wav"}, "korvane-demod: --receiver takes classic or coherent; got 'fast'"},
      {{"--auto", "--mod", "3", "a.wav"},
       "korvane-demod: --mod takes the number of phases, exactly 2, 4 or 8, or auto; got '3'"},
      {{"--auto", "--pulse", "sinc", "a.wav"}, "korvane-demod: --pulse takes rect, rrc or auto; got 'sinc'"},
      {{"--auto", "--freq", "1,8e3", "a.wav"},
       "korvane-demod: --freq takes the carrier frequency in Hz, a number with a point, or auto; got '1,8e3'"},
      {{"--auto", "--rate", "-200", "a.wav"},
       "korvane-demod: --rate takes the symbol rate in baud, a number with a point, or auto; got '-200'"},
      {{"--auto", "--rolloff", "1.5", "a.wav"},
       "korvane-demod: --rolloff takes the roll-off, above 0 and at most 1; got '1.5'"},
      {{"--auto", "--pulse", "rect", "--rolloff", "0.5", "a.wav"},
       "korvane-demod: --rolloff belongs to the root-raised-cosine pulse, not --pulse rect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const TDemodCommand command = Parse(c.Args);
    EXPECT_FALSE(command.Options.has_value());
    EXPECT_EQ(command.Status, ExitBadValue);
    EXPECT_EQ(command.Err.substr(0, command.Err.find('\n')), c.Message);
    EXPECT_EQ(command.Out, "");
  }
}

TEST(DemodOptions, ReadsWhatItAccepts) {
  const TDemodCommand command =
      Parse({"--freq", " 1.8e3", "--mod", "8", "-j", "3", "--skip", "0", "--reference", "r.txt", "--symbols",
             "s.csv", "--afc", "--json", "-"});
  ASSERT_TRUE(command.Options.has_value()) << command.Err;
  const TDemodOptions& o = *command.Options;
  EXPECT_EQ(o.Settings.Fields.Freq, " 1.8e3");  // kept as text: the run reads it as the window does
  EXPECT_EQ(o.Settings.Fields.Rate, "200");
  EXPECT_EQ(o.Settings.Fields.ModulIndex, 2);
  EXPECT_EQ(o.Jobs, 3u);
  EXPECT_EQ(o.Settings.Score.SkipSymbols, 0);
  EXPECT_EQ(o.References, std::vector<std::string>{"r.txt"});
  EXPECT_EQ(o.Settings.SymbolsPath, "s.csv");
  EXPECT_TRUE(o.Settings.Tracking);
  EXPECT_TRUE(o.Json);
  EXPECT_EQ(o.Files, std::vector<std::string>{"-"});

  for (const auto& [phases, index] : {std::pair{"2", 0}, {"4", 1}, {"8", 2}}) {
    const TDemodCommand c = Parse({"--mod", phases, "a.wav"});
    ASSERT_TRUE(c.Options.has_value());
    EXPECT_EQ(c.Options->Settings.Fields.ModulIndex, index);
    EXPECT_EQ(PhasesOf(index), std::stoi(phases));
    EXPECT_EQ(ModulIndexOf(std::stoi(phases)), index);
  }
  // One reference per file is as good as one for all.
  EXPECT_TRUE(Parse({"--reference", "r1", "--reference", "r2", "a.wav", "b.wav"}).Options.has_value());
}

TEST(DemodOptions, HelpAndVersionGoToStdoutAndSucceed) {
  const TDemodCommand version = Parse({"--version"});
  EXPECT_FALSE(version.Options.has_value());
  EXPECT_EQ(version.Status, ExitOk);
  EXPECT_EQ(version.Out, std::string("korvane-demod ") + KorvaneVersionText + "\n");

  const TDemodCommand help = Parse({"--help"});
  EXPECT_EQ(help.Status, ExitOk);
  EXPECT_NE(help.Out.find("--reference FILE"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("exactly 2, 4 or 8"), std::string::npos);
  EXPECT_EQ(help.Err, "");
}

// What each form of the coherent receiver's command line leaves to estimate.
TEST(DemodOptions, ReadsTheCoherentReceiversHints) {
  struct Case {
    std::vector<std::string> Args;
    std::optional<double> Carrier, Rate;
    std::optional<int> Phases;
    std::optional<coherent::TPulse> Pulse;
    std::optional<double> Rolloff;
  };
  using coherent::TPulse;
  const Case cases[] = {
      {{"--auto"}, {}, {}, {}, {}, {}},
      {{"--auto", "--freq", "1500", "--mod", "8"}, 1500.0, {}, 8, {}, {}},
      {{"--receiver", "coherent"}, 1800.0, 200.0, 2, {}, {}},  // the defaults as nominal values
      {{"--receiver", "coherent", "--rate", "auto", "--pulse", "rrc", "--rolloff", "0.25"}, 1800.0, {}, 2,
       TPulse::RootRaisedCosine, 0.25},
      {{"--receiver", "coherent", "--freq", "1.2e3", "--pulse", "rect"}, 1200.0, 200.0, 2, TPulse::Rect, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    std::vector<std::string> args = c.Args;
    args.push_back("a.wav");
    const TDemodCommand command = Parse(args);
    ASSERT_TRUE(command.Options.has_value()) << command.Err;
    const TDemodSettings& s = command.Options->Settings;
    EXPECT_EQ(s.Receiver, TReceiver::Coherent);
    EXPECT_EQ(s.Coherent.Hints.CarrierHz, c.Carrier);
    EXPECT_EQ(s.Coherent.Hints.SymbolRate, c.Rate);
    EXPECT_EQ(s.Coherent.Hints.Phases, c.Phases);
    EXPECT_EQ(s.Coherent.Hints.Pulse, c.Pulse);
    EXPECT_EQ(s.Coherent.Hints.Rolloff, c.Rolloff);
  }
  const TDemodCommand differential = Parse({"--auto", "--differential", "a.wav"});
  ASSERT_TRUE(differential.Options.has_value());
  EXPECT_TRUE(differential.Options->Settings.Coherent.Differential);
  const TDemodCommand classic = Parse({"--receiver", "classic", "--afc", "--band", "300", "a.wav"});
  ASSERT_TRUE(classic.Options.has_value());
  EXPECT_EQ(classic.Options->Settings.Receiver, TReceiver::Classic);
}

}  // namespace
