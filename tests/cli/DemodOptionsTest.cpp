// korvane-demod's command line read without a process: what each option
// accepts, and that every refusal names the program and says what the
// option takes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "KorvaneVersion.h"
#include "cli/demod/DemodCommand.h"

namespace {

// Runs the parser as main would, with the program's name as argument 0. The name is inserted
// before the pointers are taken, because inserting moves the strings and would leave earlier
// pointers dangling. The pointers refer to args, which lives until the call returns, so the result
// must not keep them.
TDemodCommand Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "korvane-demod");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseDemodCommand(static_cast<int>(argv.size()), argv.data());
}

// Each case is one whole command line with the exact message it must give. The values sit mostly
// at an edge or in a spelling that a lenient number parser would let through, such as 04, +4, 0x4
// or a trailing blank.
TEST(DemodOptions, RefusesAnyValueOutsideWhatTheOptionTakes) {
  struct Case {
    std::vector<std::string> Args;
    // Holds the program's prefix too. The option appears by its long name even when the short one
    // was typed: -j 0 is reported as --jobs 0.
    std::string Message;  // the first line of stderr; a second says where to look
  };
  const std::string p = "korvane-demod: ";
  // These endings are shared by the cases of one option. With the coherent receiver the same
  // option may also take auto, so those cases spell out their longer ending in full.
  const std::string mod = ": not allowed; give 2, 4 or 8";
  const std::string jobs = ": not allowed; give a whole number of files, 1 or more";
  const std::string skip = ": not allowed; give a whole number of symbols, 0 or more";
  // Two endings for one option, because the upper limit depends on the receiver. With --resample
  // 192001 is already too high, while with --auto the limit lies at 20000000 and 20000001 is the
  // first whole number refused.
  const std::string rate = ": not allowed; give a rate from 4000 Hz to 192000 Hz";
  const std::string iqRate = ": not allowed; give a rate from 4000 Hz to 20000000 Hz (above 192000 Hz for I/Q only)";
  // Follows the bare option name where the option itself belongs to the coherent receiver, as with
  // --pulse. For --mod and --freq, which both receivers take, it follows the value too, since only
  // auto is out of place there.
  const std::string needs = " needs the coherent receiver (--receiver coherent or --auto)";
  const Case cases[] = {
      // One voice with korvane-gen: "OPTION VALUE: not allowed; give ALLOWED", a value that would
      // not show where it starts and ends in quotes.
      {{"--mod", "", "a.wav"}, p + "--mod \"\"" + mod},
      {{"--mod", " 4", "a.wav"}, p + "--mod \" 4\"" + mod},
      {{"--mod", "4 ", "a.wav"}, p + "--mod \"4 \"" + mod},
      {{"--mod", "0x4", "a.wav"}, p + "--mod 0x4" + mod},
      {{"--mod", "04", "a.wav"}, p + "--mod 04" + mod},
      {{"--mod", "+4", "a.wav"}, p + "--mod +4" + mod},
      {{"--mod", "3", "a.wav"}, p + "--mod 3" + mod},
      {{"--mod", "4\n", "a.wav"}, p + "--mod \"4\\n\"" + mod},
      {{"-j", "0", "a.wav"}, p + "--jobs 0" + jobs},
      {{"--jobs", "-2", "a.wav"}, p + "--jobs -2" + jobs},
      {{"-j", "1.5", "a.wav"}, p + "--jobs 1.5" + jobs},
      {{"-j", "", "a.wav"}, p + "--jobs \"\"" + jobs},
      {{"-j", "99999999999999999999", "a.wav"}, p + "--jobs 99999999999999999999" + jobs},
      {{"--skip", "-1", "a.wav"}, p + "--skip -1" + skip},
      {{"--skip", "-0", "a.wav"}, p + "--skip -0" + skip},
      {{"--skip", "5e1", "a.wav"}, p + "--skip 5e1" + skip},
      // The classic receiver's numbers are checked as its run reads them (the window's field form).
      {{"--freq", "x", "a.wav"},
       p + "--freq x: not allowed; give the carrier frequency in Hz, a number with a point (1800, 1800.5, 1.8e3)"},
      {{"--rate", "1e999", "a.wav"}, p + "--rate 1e999: not allowed; give the symbol rate in baud, a number with a point (200, 187.5)"},
      {{"--band", "4OO", "a.wav"}, p + "--band 4OO: not allowed; give the receive filter bandwidth in Hz, a number with a point (400)"},
      {{"--symbols", "", "a.wav"}, p + "--symbols \"\": not allowed; give a file name, or - for standard output"},
      {{"--reference", "", "a.wav"}, p + "--reference \"\": not allowed; give a file name, or - for standard input"},
      {{"--symbols", "s.csv", "a.wav", "b.wav"}, p + "--symbols takes a single input file; got 2"},
      {{"--symbols", "-", "--json", "a.wav"}, p + "the symbols and the JSON summary cannot both go to standard output"},
      {{"--reference", "r1", "--reference", "r2", "a.wav", "b.wav", "c.wav"},
       p + "--reference: give one for all files or one per file; got 2 for 3 files"},
      {{}, p + "no recording given: name one or more WAV files, or - for standard input"},
      {{"--bogus", "a.wav"}, p + "The following argument was not expected: --bogus"},
      // Standard input feeds one reader only.
      {{"-", "-"}, p + "- (standard input) can be read only once; it is given as a recording and a recording"},
      {{"--reference", "-", "-"}, p + "- (standard input) can be read only once; it is given as a recording and --reference"},
      {{"--reference", "-", "--reference", "-", "a.wav", "b.wav"},
       p + "- (standard input) can be read only once; it is given as --reference and --reference"},
      // The reader's options: values checked here, not when a file is read (exit 1, not 2).
      {{"--auto", "--sample-rate", "1e300", "a.cf32"}, p + "--sample-rate 1e300" + iqRate},
      {{"--auto", "--sample-rate", "0", "a.cf32"}, p + "--sample-rate 0" + iqRate},
      {{"--auto", "--sample-rate", "20000001", "a.cu8"}, p + "--sample-rate 20000001" + iqRate},
      {{"--resample", "--sample-rate", "192001", "a.wav"}, p + "--sample-rate 192001" + rate},
      {{"--resample", "--sample-rate", "fast", "a.wav"}, p + "--sample-rate fast" + rate},
      {{"--auto", "--iq", "--channel", "1", "a.wav"}, p + "--channel does not go with --iq: I and Q are channels 1 and 2"},
      {{"--resample", "--channel", "0", "a.wav"}, p + "--channel 0: not allowed; give a channel number, 1 or more"},
      {{"--channel", "1", "a.wav"}, p + "--channel chooses the channel --resample reads; give --resample too"},
      {{"--format", "flac", "a.wav"}, p + "--format names the recording --resample reads; give --resample too"},
      {{"--auto", "--format", "cf33", "-"},
       p + "--format cf33: not allowed; give cf32, cs16, cu8 or cs8 (raw I/Q), a SigMF datatype (ci16_le, rf32_le, "
           "...), or wav, rf64, flac, ogg, aiff or mp3"},
      {{"--resample", "--format", "cu8", "-"},
       p + "--format cu8 is I/Q, which needs the coherent receiver (--receiver coherent or --auto)"},
      {{"--auto", "--format", "cs16", "--channel", "1", "-"}, p + "--channel does not go with --format cs16: I/Q data has one channel"},
      {{"--auto", "--format", "cs8", "--iq", "-"}, p + "--iq reads a two-channel file as I/Q; --format cs8 is I/Q already"},
      // The two receivers' options do not mix; the coherent receiver's values are a value or auto.
      {{"--receiver", "coherent", "--band", "400", "a.wav"},
       p + "--band belongs to the classic receiver; the coherent receiver finds the band itself"},
      {{"--auto", "--afc", "a.wav"},
       p + "--afc belongs to the classic receiver; the coherent receiver follows the carrier itself"},
      {{"--pulse", "rrc", "a.wav"}, p + "--pulse" + needs},
      {{"--rolloff", "0.5", "a.wav"}, p + "--rolloff" + needs},
      {{"--differential", "a.wav"}, p + "--differential" + needs},
      {{"--equalizer", "on", "a.wav"}, p + "--equalizer" + needs},
      {{"--auto", "--equalizer", "yes", "a.wav"}, p + "--equalizer yes: not allowed; give auto, on or off"},
      {{"--mod", "auto", "a.wav"}, p + "--mod auto" + needs},
      {{"--freq", "auto", "a.wav"}, p + "--freq auto" + needs},
      {{"--auto", "--receiver", "classic", "a.wav"},
       p + "--auto is the coherent receiver's; it cannot go with --receiver classic"},
      {{"--receiver", "fast", "a.wav"}, p + "--receiver fast: not allowed; give classic or coherent"},
      {{"--auto", "--mod", "3", "a.wav"}, p + "--mod 3: not allowed; give 2, 4 or 8, or auto"},
      {{"--auto", "--pulse", "sinc", "a.wav"}, p + "--pulse sinc: not allowed; give rect, rrc or auto"},
      {{"--auto", "--freq", "1,8e3", "a.wav"},
       p + "--freq 1,8e3: not allowed; give the carrier frequency in Hz (for I/Q the offset, either sign), a number "
           "with a point, or auto"},
      {{"--auto", "--rate", "-200", "a.wav"},
       p + "--rate -200: not allowed; give the symbol rate in baud, a number with a point, or auto"},
      {{"--auto", "--rolloff", "1.5", "a.wav"},
       p + "--rolloff 1.5: not allowed; give the roll-off, above 0 and at most 1, or auto"},
      {{"--auto", "--pulse", "rect", "--rolloff", "0.5", "a.wav"},
       p + "--rolloff belongs to the root-raised-cosine pulse, not --pulse rect"},
  };
  for (const Case& c : cases) {
    // Prints the arguments quoted, so that an empty value or one with a blank can be told apart in
    // a failure.
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const TDemodCommand command = Parse(c.Args);
    // A refused command line carries no options at all, so a caller cannot go on with half-read
    // settings.
    EXPECT_FALSE(command.Options.has_value());
    EXPECT_EQ(command.Status, ExitBadValue);
    // Compares the whole of the error text, so a second complaint or a missing hint line fails as
    // well as a wrong message.
    EXPECT_EQ(command.Err, c.Message + "\nRun 'korvane-demod --help' to see what each option takes.\n");
    EXPECT_EQ(command.Out, "");
  }
}

// One long command line sets many options at once, which also shows that they do not disturb each
// other. The later parts cover the number of phases and one reference per file.
TEST(DemodOptions, ReadsWhatItAccepts) {
  // The blank before 1.8e3 is accepted, although --mod refuses " 4": the frequency is kept as text
  // and the phases are not. Standard input is used once, as the recording, and the symbols go to a
  // file, so --json has standard output to itself.
  const TDemodCommand command =
      Parse({"--freq", " 1.8e3", "--mod", "8", "-j", "3", "--skip", "0", "--reference", "r.txt", "--symbols",
             "s.csv", "--afc", "--json", "-"});
  ASSERT_TRUE(command.Options.has_value()) << command.Err;
  const TDemodOptions& o = *command.Options;
  EXPECT_EQ(o.Settings.Fields.Freq, " 1.8e3");  // kept as text: the run reads it as the window does
  // --rate was not given, so this is the default.
  EXPECT_EQ(o.Settings.Fields.Rate, "200");
  // The field holds an index and not the number of phases: 8 phases are index 2.
  EXPECT_EQ(o.Settings.Fields.ModulIndex, 2);
  EXPECT_EQ(o.Jobs, 3u);
  // Zero is the lowest count accepted; -1 and even -0 are refused in the table above.
  EXPECT_EQ(o.Settings.Score.SkipSymbols, 0);
  EXPECT_EQ(o.References, std::vector<std::string>{"r.txt"});
  EXPECT_EQ(o.Settings.SymbolsPath, "s.csv");
  EXPECT_TRUE(o.Settings.Tracking);
  EXPECT_TRUE(o.Json);
  EXPECT_EQ(o.Files, std::vector<std::string>{"-"});

  // Index 0, 1 and 2 stand for 2, 4 and 8 phases. The parser and both conversion functions are
  // held to the same mapping, so a change in one of them alone fails here. The first pair is
  // spelled out because it gives the list its element type.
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

// Both requests end with ExitOk and yet bring no settings to run with, as the version check shows.
// A caller therefore has to look at Options, since the status alone does not tell a finished
// request from a command to carry out.
TEST(DemodOptions, HelpAndVersionGoToStdoutAndSucceed) {
  const TDemodCommand version = Parse({"--version"});
  EXPECT_FALSE(version.Options.has_value());
  EXPECT_EQ(version.Status, ExitOk);
  EXPECT_EQ(version.Out, std::string("korvane-demod ") + KorvaneVersionText + "\n");

  const TDemodCommand help = Parse({"--help"});
  EXPECT_EQ(help.Status, ExitOk);
  // Looks for fragments only, so the help may be laid out or worded differently around them. The
  // search returns npos when the fragment is absent, and the whole help is then printed.
  EXPECT_NE(help.Out.find("--reference FILE"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("exactly 2, 4 or 8"), std::string::npos);
  EXPECT_EQ(help.Err, "");
}

// What each form of the coherent receiver's command line leaves to estimate.
TEST(DemodOptions, ReadsTheCoherentReceiversHints) {
  // An empty optional means that the receiver is left to estimate the value. Empty equals only
  // empty in the checks below, so a default slipping in where none belongs fails just as a wrong
  // number does.
  struct Case {
    std::vector<std::string> Args;
    std::optional<double> Carrier, Rate;
    std::optional<int> Phases;
    std::optional<coherent::TPulse> Pulse;
    std::optional<double> Rolloff;
  };
  using coherent::TPulse;
  // --auto starts with everything empty and each option fills in its own value. --receiver
  // coherent starts from 1800 Hz, 200 Bd and 2 phases, and the word auto empties one again, as
  // --rate auto does. A frequency of 0 is a value and not the same as none.
  const Case cases[] = {
      {{"--auto"}, {}, {}, {}, {}, {}},
      {{"--auto", "--freq", "1500", "--mod", "8"}, 1500.0, {}, 8, {}, {}},
      {{"--receiver", "coherent"}, 1800.0, 200.0, 2, {}, {}},  // the defaults as nominal values
      {{"--receiver", "coherent", "--rate", "auto", "--pulse", "rrc", "--rolloff", "0.25"}, 1800.0, {}, 2,
       TPulse::RootRaisedCosine, 0.25},
      {{"--receiver", "coherent", "--freq", "1.2e3", "--pulse", "rect"}, 1200.0, 200.0, 2, TPulse::Rect, {}},
      // An I/Q offset of either sign or none: the recording judges the range.
      {{"--receiver", "coherent", "--freq", "-2500"}, -2500.0, 200.0, 2, {}, {}},
      {{"--auto", "--freq", "0"}, 0.0, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    // The cases are constant, so the recording's name is added to a copy.
    std::vector<std::string> args = c.Args;
    args.push_back("a.wav");
    const TDemodCommand command = Parse(args);
    ASSERT_TRUE(command.Options.has_value()) << command.Err;
    const TDemodSettings& s = command.Options->Settings;
    EXPECT_EQ(s.Receiver, TReceiver::Coherent);
    EXPECT_EQ(s.Coherent.Hints.CarrierHz, c.Carrier);
    EXPECT_EQ(s.Coherent.Hints.SymbolRate, c.Rate);
    // The hint holds the number of phases itself, so --mod 8 gives 8 here, whereas the classic
    // field ModulIndex holds 2.
    EXPECT_EQ(s.Coherent.Hints.Phases, c.Phases);
    EXPECT_EQ(s.Coherent.Hints.Pulse, c.Pulse);
    EXPECT_EQ(s.Coherent.Hints.Rolloff, c.Rolloff);
  }
  // These two options are not hints but settings beside them, so they are checked apart from the
  // table. The equalizer is read from the same command to show its value when --equalizer is not
  // given.
  const TDemodCommand differential = Parse({"--auto", "--differential", "a.wav"});
  ASSERT_TRUE(differential.Options.has_value());
  EXPECT_TRUE(differential.Options->Settings.Coherent.Differential);
  EXPECT_EQ(differential.Options->Settings.Coherent.Equalizer, coherent::TEqualizer::Auto);  // by default
  for (const auto& [word, equalizer] : {std::pair{"off", coherent::TEqualizer::Off}, std::pair{"on", coherent::TEqualizer::On},
                                        std::pair{"auto", coherent::TEqualizer::Auto}}) {
    const TDemodCommand told = Parse({"--auto", "--equalizer", word, "a.wav"});
    ASSERT_TRUE(told.Options.has_value()) << word;
    EXPECT_EQ(told.Options->Settings.Coherent.Equalizer, equalizer) << word;
  }
  // Naming the classic receiver outright still allows --afc and --band, the options refused once
  // the coherent receiver is chosen.
  const TDemodCommand classic = Parse({"--receiver", "classic", "--afc", "--band", "300", "a.wav"});
  ASSERT_TRUE(classic.Options.has_value());
  EXPECT_EQ(classic.Options->Settings.Receiver, TReceiver::Classic);
}

// What the recording reader is told, and where the digits go.
TEST(DemodOptions, ReadsTheReadersOptionsAndWhereOutputGoes) {
  // The word after --format goes to one of two fields: a sample coding such as cu8 or ci16_le to
  // RawType, a file format such as flac or wav to Container. Channel stays 0 when --channel is
  // absent, and SampleRate stays empty.
  struct Case {
    std::vector<std::string> Args;
    std::string RawType, Container;
    int Channel;
    std::optional<double> SampleRate;
    bool Digits;
  };
  // The rates 4000 and 192000 are the limits themselves, and both are accepted. Digits turns false
  // for --symbols - because the symbols then take standard output; ./- names a file called "-", so
  // the digits are still written.
  const Case cases[] = {
      {{"--auto", "--format", "cu8", "--sample-rate", "48000", "-"}, "cu8", "", 0, 48000.0, true},
      {{"--auto", "--format", "ci16_le", "--sample-rate", "4000", "-"}, "ci16_le", "", 0, 4000.0, true},
      {{"--resample", "--format", "rf32_le", "--sample-rate", "192000", "-"}, "rf32_le", "", 0, 192000.0, true},
      {{"--resample", "--format", "flac", "--channel", "2", "-"}, "", "flac", 2, {}, true},
      {{"--auto", "--format", "wav", "x.cf32"}, "", "wav", 0, {}, true},
      {{"--symbols", "-", "a.wav"}, "", "", 0, {}, false},
      {{"--symbols", "./-", "a.wav"}, "", "", 0, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const TDemodCommand command = Parse(c.Args);
    ASSERT_TRUE(command.Options.has_value()) << command.Err;
    // The parser only hands these on and opens nothing, so the recordings named in the cases need
    // not exist.
    const TReadOptions& read = command.Options->Settings.Read;
    EXPECT_EQ(read.RawType, c.RawType);
    EXPECT_EQ(read.Container, c.Container);
    EXPECT_EQ(read.Channel, c.Channel);
    EXPECT_EQ(read.SampleRate, c.SampleRate);
    EXPECT_EQ(command.Options->Digits, c.Digits);
  }
}


// The framing options: what they take, what they refuse and with which words.
TEST(FrameOptions, Refusals) {
  // The first three cases leave out --frames, on which the other framing options depend. The rest
  // give it and fail on a value or on a combination, such as psk31 with four phases.
  struct Case {
    std::vector<std::string> Args;
    std::string Message;
  };
  const std::string p = "korvane-demod: ";
  // A list of line codes is refused as a whole: in g3ruh,nrz the first code is known, but the
  // message quotes both.
  const Case cases[] = {
      {{"--bits", "gray", "a.wav"}, p + "--bits goes with --frames hdlc, ax25 or psk31"},
      {{"--line", "nrzi", "a.wav"}, p + "--line goes with --frames hdlc, ax25 or psk31"},
      {{"--kiss", "k", "a.wav"}, p + "--kiss goes with --frames hdlc, ax25 or psk31"},
      {{"--frames", "x25", "a.wav"}, p + "--frames x25: not allowed; give hdlc, ax25 or psk31"},
      {{"--frames", "ax25", "--bits", "grey", "a.wav"}, p + "--bits grey: not allowed; give gray or natural"},
      {{"--frames", "ax25", "--line", "g3ruh,nrz", "a.wav"},
       p + "--line g3ruh,nrz: not allowed; give line codes separated by commas: nrzi, diff, g3ruh, ccsds, none"},
      {{"--frames", "psk31", "--mod", "4", "a.wav"}, p + "--frames psk31 reads two phases; got --mod 4"},
      {{"--frames", "psk31", "--kiss", "k", "a.wav"}, p + "--kiss writes frames; --frames psk31 reads text"},
      {{"--frames", "hdlc", "--kiss", "", "a.wav"}, p + "--kiss \"\": not allowed; give a file name"},
      {{"--frames", "hdlc", "--kiss", "-", "a.wav"},
       p + "--kiss -: not allowed; give a file name (standard output holds the frame lines)"},
  };
  for (const Case& c : cases) {
    // Uses the first two arguments as the label, so every case needs at least two. Some labels
    // repeat, for instance --frames ax25, and there the expected message tells the cases apart.
    SCOPED_TRACE(c.Args[0] + " " + c.Args[1]);
    const TDemodCommand command = Parse(c.Args);
    EXPECT_FALSE(command.Options);
    EXPECT_EQ(command.Status, ExitBadValue);
    // Only the first line is compared here. If the text had no line end, find would return npos
    // and substr would give all of it.
    EXPECT_EQ(command.Err.substr(0, command.Err.find('\n')), c.Message);
  }
}

// Goes from a request with nearly everything given to one with nothing given, so that both the
// values read and the defaults are held.
TEST(FrameOptions, WhatTheyAskFor) {
  const TDemodCommand ax = Parse({"--auto", "--frames", "ax25", "--line", "g3ruh,nrzi", "--kiss", "out.kiss", "a.wav"});
  // Options and then Frames are checked before r refers into them, since an empty optional must
  // not be read.
  ASSERT_TRUE(ax.Options);
  ASSERT_TRUE(ax.Options->Settings.Frames);
  const TFrameRequest& r = *ax.Options->Settings.Frames;
  EXPECT_EQ(r.Framing, frames::TFraming::Ax25);
  // The line codes come back in the order they were typed.
  EXPECT_EQ(frames::LineCodesText(r.Line), "g3ruh,nrzi");
  // No --bits was given, so Gray is the default; the hdlc command below asks for natural instead.
  EXPECT_EQ(r.Mapping, frames::TBitMapping::Gray);
  EXPECT_EQ(r.KissPath, "out.kiss");

  // --line is absent, so the code found in the request is supplied by --frames psk31 itself.
  const TDemodCommand psk = Parse({"--frames", "psk31", "--rate", "31.25", "a.wav"});
  // The second half is read only when the first holds, which keeps a refused command from being
  // looked into.
  ASSERT_TRUE(psk.Options && psk.Options->Settings.Frames);
  EXPECT_EQ(frames::LineCodesText(psk.Options->Settings.Frames->Line), "diff");  // implied

  const TDemodCommand natural = Parse({"--frames", "hdlc", "--mod", "8", "--bits", "natural", "a.wav"});
  ASSERT_TRUE(natural.Options && natural.Options->Settings.Frames);
  EXPECT_EQ(natural.Options->Settings.Frames->Mapping, frames::TBitMapping::Natural);

  // Without --frames there is no framing request at all, not one filled with defaults.
  EXPECT_FALSE(Parse({"a.wav"}).Options->Settings.Frames);
}

}  // namespace
