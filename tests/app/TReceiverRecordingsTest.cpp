// Which recording each receiver runs on: the later choice wins, each
// receiver takes the other's recording over once, and the classic
// receiver's samples reach the coherent one exactly.

#include "app/TReceiverRecordings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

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
  EXPECT_EQ(book.CoherentTurn(state), std::nullopt);
  EXPECT_EQ(book.ClassicTurn(), std::nullopt);
  EXPECT_EQ(book.Coherent().Size(), 0u);
}

// The user's choices in order, and what each receiver then has.
TEST(TReceiverRecordings, EachReceiverTakesTheNewerRecordingOver) {
  TReceiverRecordings book;
  const TMainState state = ClassicState({100, 200, 300}, 3);

  // The classic loader accepts a.wav: the coherent receiver takes its samples.
  book.ClassicAccepted("/r/a.wav");
  EXPECT_EQ(book.File(), "/r/a.wav");
  book.Choose(TReceiverChoice::Coherent);
  EXPECT_TRUE(book.File().empty()) << "not taken before its turn";
  EXPECT_EQ(book.CoherentTurn(state), std::nullopt);
  EXPECT_EQ(book.File(), "/r/a.wav");
  EXPECT_EQ(book.Coherent().Real, ClassicAsCoherent(state).Real);

  // The coherent receiver reads b.wav: offered to the classic loader once.
  book.CoherentRead(Recording(10), "/r/b.wav");
  book.Choose(TReceiverChoice::Classic);
  EXPECT_EQ(book.ClassicTurn(), "/r/b.wav");
  EXPECT_EQ(book.File(), "/r/a.wav") << "until the loader accepts it";
  EXPECT_EQ(book.ClassicTurn(), std::nullopt) << "asked once";
  book.ClassicTook("/r/b.wav");
  EXPECT_EQ(book.File(), "/r/b.wav");
  // Taken over, it is no newer than the coherent receiver's own.
  book.Choose(TReceiverChoice::Coherent);
  EXPECT_EQ(book.CoherentTurn(state), std::nullopt);
  EXPECT_EQ(book.Coherent().Size(), 10u);

  // A refused file is the coherent receiver's next read, given once.
  book.Choose(TReceiverChoice::Classic);
  book.ClassicRefused("/r/c.wav");
  EXPECT_EQ(book.File(), "/r/b.wav") << "a refusal leaves the classic recording";
  book.Choose(TReceiverChoice::Coherent);
  EXPECT_EQ(book.CoherentTurn(state), "/r/c.wav");
  EXPECT_EQ(book.CoherentTurn(state), std::nullopt);
  EXPECT_EQ(book.File(), "/r/b.wav") << "until it is read";
  book.CoherentRead(Recording(20), "/r/c.wav");
  EXPECT_EQ(book.File(), "/r/c.wav");

  // An acceptance after a refusal forgets the refusal.
  book.ClassicRefused("/r/d.wav");
  book.ClassicAccepted("/r/e.wav");
  EXPECT_EQ(book.CoherentTurn(state), std::nullopt);
  EXPECT_EQ(book.File(), "/r/e.wav");

  // The classic receiver refused the coherent one's file: not offered again.
  book.CoherentRead(Recording(30), "/r/f.wav");
  book.Choose(TReceiverChoice::Classic);
  EXPECT_EQ(book.ClassicTurn(), "/r/f.wav");
  EXPECT_EQ(book.File(), "/r/e.wav");
  book.Choose(TReceiverChoice::Coherent);
  EXPECT_EQ(book.CoherentTurn(state), std::nullopt);
  EXPECT_EQ(book.File(), "/r/f.wav") << "the coherent receiver keeps its own";
  EXPECT_EQ(book.Coherent().Size(), 30u);
}

}  // namespace
