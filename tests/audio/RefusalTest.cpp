// Every refusal names the file and says why in plain words, and nothing
// unreadable gets through as a different recording (a cut one is read up to
// its end: TruncationTest).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

#include "AudioTestFiles.h"
#include "audio/EAudioError.h"
#include "audio/ToClassic.h"

namespace {

// Builds the four read options that the cases vary, so each case states them on one line. Channel
// 0 stands for no choice: the three-channel file read with it is asked for --channel, while 3 on a
// stereo file is refused as a channel the file lacks. A rate left out stays empty, which differs
// from a given rate that may contradict the file.
TReadOptions Options(int channel, bool iq, std::optional<double> rate = {}, std::string rawType = "") {
  TReadOptions options;
  options.Channel = channel;
  options.Iq = iq;
  options.SampleRate = rate;
  options.RawType = std::move(rawType);
  return options;
}

class RefusalTest : public AudioFilesTest {
 protected:
  // Opens and reads all of path as the given consumer would; the refusal's
  // text, or "" when everything was read.
  static std::string Refusal(const std::string& path, const TReadOptions& options, bool classic) {
    // Opening and reading share one try, so a refusal counts whether the constructor or a later
    // read throws it. Another exception type is not caught here and fails the test instead of
    // passing as a refusal.
    try {
      TAudioReader reader(path, options);
      if (classic)
        ReadClassicRecording(reader);
      else if (reader.Complex())
        ReadComplex(reader);
      else
        ReadReal(reader);
    } catch (const EAudioError& e) {
      // Holds every refusal to the form "name: reason", on which the expected text in the test
      // below is built.
      EXPECT_EQ(std::string(e.what()), e.Name() + ": " + e.Reason());
      return e.what();
    }
    // The empty text equals no expected one, since those all start with the path, so a file that
    // is wrongly accepted shows up as a mismatch.
    return "";
  }

  // Every channel carries a copy of the same test signal, so the cases differ only in format, rate
  // and channel count.
  std::string Sound(const std::string& name, int format, int rate, int channels) {
    return WriteSound(name, format, rate, channels,
                      Interleave(std::vector<std::vector<float>>(channels, TestSignal(2000))));
  }
  // Keeps the first bytes of the file and writes them under a new name with the same extension,
  // long.flac becoming cut_long.flac. The count must lie below the file's size, because resize
  // would otherwise pad with zeros instead of cutting.
  std::string Cut(const std::string& path, std::size_t bytes) {
    TBytes b = FileBytes(path);
    b.resize(bytes);
    return WriteBytes("cut_" + std::filesystem::path(path).filename().string(), b);
  }
  // Writes the characters as they are, with no line end added. Strings of zero characters pass
  // through it too: std::string(16, '\0') becomes a file of 16 zero bytes.
  std::string Text(const std::string& name, const std::string& text) {
    return WriteBytes(name, TBytes(text.begin(), text.end()));
  }
};

TEST_F(RefusalTest, NamesTheFileAndTheReason) {
  constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct TCase {
    // A function and not a finished path, so each file is written just before its own case reads
    // it. Several cases write mono.wav anew, and the missing.wav case returns a path without
    // writing anything.
    std::function<std::string()> Make;  // writes the file, returns its path
    TReadOptions Options;
    // Sends the reader to ReadClassicRecording, which has refusals of its own: I/Q data is turned
    // down there, though ReadComplex takes it.
    bool Classic;        // read for the classic receiver
    std::string Reason;  // after "PATH: "
  } cases[] = {
      {[&] { return Text("notes.wav", "these are not samples at all"); }, Options(0, false), false,
       "unsupported format (Format not recognised)"},
      {[&] { return Path("missing.wav"); }, Options(0, false), false, "not found"},
      {[&] { return Dir.string(); }, Options(0, false), false, "is a folder, not a recording"},
      {[&] { return Sound("three.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 8000, 3); }, Options(0, false), false,
       "3 channels; choose one with --channel"},
      {[&] { return Sound("stereo.wav", kWav16, 8000, 2); }, Options(3, false), false, "no channel 3; the file has 2"},
      {[&] { return Sound("mono.wav", kWav16, 8000, 1); }, Options(0, true), false, "--iq needs two channels"},
      {[&] { return Sound("mono.wav", kWav16, 8000, 1); }, Options(1, true), false,
       "--channel and --iq exclude each other"},
      {[&] { return Sound("slow.wav", kWav16, 2000, 1); }, Options(0, false), false,
       "sample rate 2000 Hz is outside the 4000 Hz to 192000 Hz the receivers take"},
      {[&] { return Sound("fast.wav", kWav16, 384000, 1); }, Options(0, false), false,
       "sample rate 384000 Hz is outside the 4000 Hz to 192000 Hz the receivers take"},
      {[&] { return Sound("mono.wav", kWav16, 8000, 1); }, Options(0, false, 48000.0), false,
       "--sample-rate 48000 Hz disagrees with the 8000 Hz the file states"},
      {[&] { return Cut(Sound("long.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8000, 1), 1500); }, Options(0, false),
       false, "damaged (...)"},
      {[&] { return Text("radio.cf32", std::string(16, '\0')); }, Options(0, false), false,
       "raw I/Q needs --sample-rate"},
      {[&] { return Text("radio.cu8", std::string(10, '\0')); }, Options(1, false, 8000.0), false,
       "--channel does not apply to I/Q data"},
      {[&] { return Text("radio.cu8", std::string(10, '\0')); }, Options(0, false, 8000.0), true,
       "I/Q data, which needs the coherent receiver; this one takes real recordings only"},
      {[&] { return Text("radio.bin", std::string(10, '\0')); }, Options(0, false, 8000.0, "cs12"), false,
       "unsupported format (raw I/Q type \"cs12\")"},
      {[&] { return Text("lone.sigmf-data", std::string(8, '\0')); }, Options(0, false), false,
       "no SigMF metadata " + Path("lone.sigmf-meta") + " to read"},
      {[&] { return Text("bad.sigmf-meta", "{\"global\": "); }, Options(0, false), false,
       "damaged SigMF metadata (...)"},
      {[&] { return Text("kind.sigmf-meta", R"({"global": {"core:datatype": "cf16_le", "core:sample_rate": 8000}})"); },
       Options(0, false), false, "unsupported format (SigMF datatype \"cf16_le\")"},
      {[&] { return Text("rate.sigmf-meta", R"({"global": {"core:datatype": "cf32_le"}})"); }, Options(0, false), false,
       "SigMF metadata without a positive \"core:sample_rate\""},
      {[&] {
         // The data file goes first so that the recording is complete and its channel count is
         // what remains to refuse. Its 16 bytes hold four frames of two 16-bit values.
         Text("two.sigmf-data", std::string(16, '\0'));
         return Text("two.sigmf-meta",
                     R"({"global": {"core:datatype": "ri16_le", "core:sample_rate": 8000, "core:num_channels": 2}})");
       },
       Options(0, false), false, "SigMF recording of 2 channels; only one channel is read"},
      {[&] {
         // One value that is not a number sits between two good ones. The file has to be in float
         // form, since 16-bit samples cannot hold such a value.
         return WriteSound("nan.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, 1, {0.5f, nan, 0.25f});
       },
       Options(0, false), true, "damaged (samples that are not numbers)"},
  };
  for (const TCase& c : cases) {
    const std::string path = c.Make();
    SCOPED_TRACE(path);
    const std::string got = Refusal(path, c.Options, c.Classic);
    // The expected text starts with the path exactly as it was given to the reader, so a refusal
    // that shortens or rewrites the name fails.
    const std::string want = path + ": " + c.Reason;
    // "(...)" stands for the library's own words, which its versions phrase differently.
    const std::size_t open = want.find("(...)");
    if (open == std::string::npos) {
      EXPECT_EQ(got, want);
    } else {
      // Compares up to and including the opening bracket, which fixes the path and the plain words
      // before the library's part.
      EXPECT_EQ(got.substr(0, open + 1), want.substr(0, open + 1));
      EXPECT_EQ(got.back(), ')');
      // With the bracket at index open, "()" would end at size open + 2 and a single character
      // inside at open + 3, so at least two characters of explanation are required.
      EXPECT_GT(got.size(), open + 3);
    }
  }
}

}  // namespace
