// Which recording each receiver runs on: the later choice wins, each
// receiver takes the other's recording over once, and the classic
// receiver's samples reach the coherent one exactly.

#include "app/TReceiverRecordings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "synth/WavFile.h"

namespace {

namespace fs = std::filesystem;

TMainState ClassicState(std::initializer_list<std::int16_t> samples, std::int32_t count) {
  TMainState state;
  state.SampleRate = 8000;
  state.Samples.assign(samples.begin(), samples.end());
  state.SampleCount = count;
  return state;
}

TEST(ClassicAsCoherent, ScalesTheSamplesExactlyAndStopsAtTheCount) {
  const TMainState state = ClassicState({0, 1, -1, 16384, std::numeric_limits<std::int16_t>::min(), 32767, 5}, 6);
  const coherent::TRecording r = ClassicAsCoherent(state);
  EXPECT_EQ(r.SampleRate, 8000.0);
  EXPECT_FALSE(r.Complex);
  ASSERT_EQ(r.Real.size(), 6u);
  const float expected[] = {0.0f, std::ldexp(1.0f, -15), -std::ldexp(1.0f, -15), 0.5f, -1.0f, 32767.0f / 32768.0f};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(r.Real[i], expected[i]) << i;
  // A count beyond the samples held, or below zero, reads what there is.
  EXPECT_EQ(ClassicAsCoherent(ClassicState({1, 2}, 9)).Real.size(), 2u);
  EXPECT_EQ(ClassicAsCoherent(ClassicState({1, 2}, -1)).Real.size(), 0u);
}

coherent::TRecording Recording(std::size_t size) {
  coherent::TRecording r;
  r.SampleRate = 48000.0;
  r.Real.assign(size, 0.25f);
  return r;
}

TEST(TReceiverRecordings, NothingBeforeTheFirstRecording) {
  TReceiverRecordings book;
  const TMainState state;
  for (TReceiverChoice receiver : {TReceiverChoice::Classic, TReceiverChoice::Coherent}) {
    book.Choose(receiver);
    EXPECT_EQ(book.Receiver(), receiver);
    EXPECT_TRUE(book.File().empty());
    EXPECT_FALSE(book.Ready());
  }
  TMainState mutableState;
  EXPECT_EQ(book.CoherentTurn(state), std::nullopt);
  EXPECT_EQ(book.ClassicTurn(mutableState), std::nullopt);
  EXPECT_EQ(book.Coherent().Size(), 0u);
}

// The user's choices in order, and what each receiver then has.
TEST(TReceiverRecordings, EachReceiverTakesTheNewerRecordingOver) {
  const fs::path dir = fs::temp_directory_path() / "korvane-receiver-recordings";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const auto classic = [&](const char* name, std::vector<std::int16_t> samples) {
    WriteWav((dir / name).string(), samples);
    return (dir / name).string();
  };
  const auto other = [&](const char* name) {  // a file the classic loader refuses
    std::ofstream((dir / name).string()) << "not a recording";
    return (dir / name).string();
  };
  const std::string a = classic("a.wav", {100, 200, 300});
  const std::string b = other("b.flac");
  const std::string c = classic("c.wav", {7, 8});
  const std::string d = other("d.ogg");
  TReceiverRecordings book;
  TMainState state;

  // The classic loader accepts a.wav: the coherent receiver takes its samples.
  EXPECT_EQ(book.OpenClassic(state, a), TLoadOutcome::Accepted);
  EXPECT_EQ(book.File(), a);
  book.Choose(TReceiverChoice::Coherent);
  EXPECT_TRUE(book.File().empty()) << "not taken before its turn";
  EXPECT_EQ(book.CoherentTurn(state), std::nullopt);
  EXPECT_EQ(book.File(), a);
  EXPECT_EQ(book.Coherent().Real, ClassicAsCoherent(state).Real);
  EXPECT_EQ(book.Coherent().Size(), 3u);

  // The coherent receiver reads b.flac: offered to the classic loader once,
  // which refuses it and keeps a.wav.
  book.CoherentRead(Recording(10), b);
  book.Choose(TReceiverChoice::Classic);
  state.LastDir = "/where/the/user/was";
  EXPECT_EQ(book.ClassicTurn(state), TLoadOutcome::Refused);
  EXPECT_EQ(book.ClassicTurn(state), std::nullopt) << "asked once";
  EXPECT_EQ(book.File(), a);
  book.Choose(TReceiverChoice::Coherent);
  EXPECT_EQ(book.CoherentTurn(state), std::nullopt);
  EXPECT_EQ(book.File(), b) << "the coherent receiver keeps its own";
  EXPECT_EQ(book.Coherent().Size(), 10u);

  // The coherent receiver reads c.wav, which the classic loader takes; the
  // state's file and folder stay the user's.
  book.CoherentRead(Recording(20), c);
  book.Choose(TReceiverChoice::Classic);
  EXPECT_EQ(book.ClassicTurn(state), TLoadOutcome::Accepted);
  EXPECT_EQ(book.File(), c);
  EXPECT_EQ(state.SampleCount, 2);
  EXPECT_EQ(state.FileName, a);
  EXPECT_EQ(state.LastDir, "/where/the/user/was");
  // Taken over, it is no newer than the coherent receiver's own.
  book.Choose(TReceiverChoice::Coherent);
  EXPECT_EQ(book.CoherentTurn(state), std::nullopt);
  EXPECT_EQ(book.Coherent().Size(), 20u);

  // A file the classic loader refuses is the coherent receiver's next read,
  // given once; the classic receiver keeps its recording.
  book.Choose(TReceiverChoice::Classic);
  EXPECT_EQ(book.OpenClassic(state, d), TLoadOutcome::Refused);
  EXPECT_EQ(book.File(), c);
  EXPECT_EQ(state.FileName, d) << "the state follows the choice";
  book.Choose(TReceiverChoice::Coherent);
  EXPECT_EQ(book.CoherentTurn(state), d);
  EXPECT_EQ(book.CoherentTurn(state), std::nullopt);
  EXPECT_EQ(book.File(), c) << "until it is read";
  book.CoherentRead(Recording(30), d);
  EXPECT_EQ(book.File(), d);

  // An acceptance after a refusal forgets the refusal, and is the newer.
  EXPECT_EQ(book.OpenClassic(state, b), TLoadOutcome::Refused);
  EXPECT_EQ(book.OpenClassic(state, a), TLoadOutcome::Accepted);
  EXPECT_EQ(book.CoherentTurn(state), std::nullopt);
  EXPECT_EQ(book.File(), a);
  EXPECT_EQ(book.Coherent().Size(), 3u);

  // A file gone is an error, and nothing changes.
  EXPECT_THROW(book.OpenClassic(state, (dir / "gone.wav").string()), EInOutError);
  EXPECT_EQ(book.CoherentTurn(state), std::nullopt);
  EXPECT_EQ(book.File(), a);
  fs::remove_all(dir);
}

}  // namespace
