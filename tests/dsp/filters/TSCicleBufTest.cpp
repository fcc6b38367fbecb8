/*
 * Checks the ring buffer that holds the last Size samples and is read by offset from the newest.
 * Put and PutBlock advance the write position, Get reads one offset and CopyLatest copies a run.
 * Expected reads are listed over the whole range -Size..Size, so every slot is seen at least
 * twice.
 */
#include "dsp/TSCicleBuf.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace {

// Reads every offset -Size..Size and compares with the expected values,
// listed from offset -Size up.
void ExpectReads(const TSCicleBuf& buf, const std::vector<double>& expected) {
  // Offset 0 sits at index Size; the length is asserted first because the loop indexes expected
  // without a check.
  ASSERT_EQ(expected.size(), 2u * static_cast<unsigned>(buf.Size()) + 1);
  for (std::int32_t off = -buf.Size(); off <= buf.Size(); ++off) {
    SCOPED_TRACE(off);
    EXPECT_EQ(buf.Get(off), expected[static_cast<std::size_t>(off + buf.Size())]);
  }
}

TEST(TSCicleBuf, ReadsByOffsetFromNewest) {
  struct Case {
    const char* name;
    std::int32_t size;
    std::vector<double> puts;
    std::vector<double> reads;  // Get(-Size) .. Get(+Size)
  };
  // Offsets a full Size apart read the same slot. In "wrapped", 5 has replaced 1, so Get(0),
  // Get(-4) and Get(4) all give 5, and Get(1) gives the oldest, 2.
  const Case cases[] = {
      {"fresh", 4, {}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"one sample", 4, {1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"wrapped", 4, {1, 2, 3, 4, 5}, {5, 2, 3, 4, 5, 2, 3, 4, 5}},
      {"size one", 1, {7, 8, 9}, {9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSCicleBuf buf(c.size);
    for (double x : c.puts) buf.Put(x);
    ExpectReads(buf, c.reads);
  }
}

// WritePos is the slot of the newest sample. It advances before storing, so four slots start at 1,
// while a single slot wraps back to 0.
TEST(TSCicleBuf, FirstPutLandsAfterStartSlot) {
  TSCicleBuf four(4);
  four.Put(1.0);
  EXPECT_EQ(four.WritePos(), 1);
  TSCicleBuf one(1);
  one.Put(1.0);
  EXPECT_EQ(one.WritePos(), 0);
}

TEST(TSCicleBuf, OffsetOutsideRangeThrowsAndChangesNothing) {
  TSCicleBuf buf(4);
  for (double x : {1.0, 2.0, 3.0, 4.0, 5.0}) buf.Put(x);
  const struct {
    std::int32_t offset;
    const char* message;
  } cases[] = {
      {5, "5 is not within the valid range of -4..4"},
      {-5, "-5 is not within the valid range of -4..4"},
      {2147483647, "2147483647 is not within the valid range of -4..4"},
  };
  // The last offset is the largest 32-bit integer, which would overflow if a position were added
  // to it before the range check.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    try {
      buf.Get(c.offset);
      ADD_FAILURE() << "no range error";
    } catch (const ERangeError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // The five Puts went to slots 1, 2, 3, 0, 1.
  EXPECT_EQ(buf.WritePos(), 1);
  ExpectReads(buf, {5, 2, 3, 4, 5, 2, 3, 4, 5});
}

TEST(TSCicleBuf, RangeErrorIsOutOfRange) {
  TSCicleBuf buf(3);
  EXPECT_THROW(buf.Get(-4), std::out_of_range);
}

TEST(TSCicleBuf, RefusesFewerThanOneSlot) {
  // The smallest 32-bit integer is written as a difference because 2147483648 does not fit an int.
  for (std::int32_t size : {0, -1, -2147483647 - 1}) {
    SCOPED_TRACE(size);
    EXPECT_THROW(TSCicleBuf{size}, std::invalid_argument);
  }
}

// The block helpers behind the filters' block forms: PutBlock must leave the
// ring exactly as the same Puts would, and CopyLatest must read what Get reads.
TEST(TSCicleBuf, PutBlockAndCopyLatestMatchPutAndGet) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  for (std::int32_t size : {1, 4, 36}) {
    TSCicleBuf one(size), block(size);
    // The rings are kept between lengths, so later blocks start at different slots. For size 4 the
    // lengths include 3, 4, 5 and 11, the last going round more than twice.
    for (std::int32_t n : {0, 1, 3, size - 1, size, size + 1, 2 * size + 3, 5}) {
      SCOPED_TRACE(testing::Message() << "size " << size << " n " << n);
      std::vector<double> x(static_cast<std::size_t>(n > 0 ? n : 0));
      for (double& v : x) v = dist(rng);
      for (double v : x) one.Put(v);
      block.PutBlock(x.data(), n);
      EXPECT_EQ(block.WritePos(), one.WritePos());
      for (std::int32_t off = -size; off <= size; ++off) EXPECT_EQ(block.Get(off), one.Get(off));
      std::vector<double> latest(static_cast<std::size_t>(size));
      block.CopyLatest(latest.data(), size);
      // CopyLatest writes oldest first: for size 4, latest[3] is Get(0) and latest[0] is Get(-3).
      for (std::int32_t j = 0; j < size; ++j) EXPECT_EQ(latest[static_cast<std::size_t>(size - 1 - j)], one.Get(-j));
    }
  }
}

}  // namespace
