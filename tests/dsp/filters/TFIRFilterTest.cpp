#include "dsp/TFIRFilter.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "dsp/EMathError.h"
#include "BlockFormCheck.h"

namespace {

// The worked values are quoted to seven or eight decimals;
// the tolerance is half a unit of the last quoted digit.
constexpr double kEightDecimals = 5e-9;
constexpr double kSevenDecimals = 5e-8;
// The centre tap is quoted as 0.055: from the doubles 0.2 and 0.25 it comes
// out one unit in the last place below the double nearest 0.055, which still
// shows as 0.055 to fifteen significant digits.
constexpr double kCentreTol = 1e-17;


TEST(TFIRFilter, DesignsQuotedTaps) {
  struct Case {
    const char* name;
    std::int32_t kind;
    double f1, f2, percent;
    std::int32_t count;
    std::vector<double> taps;
  };
  const Case cases[] = {
      {"low-pass, one tap", 0, 0.1, 0.0, 10, 1, {0.105}},
      {"low-pass, two taps", 0, 0.1, 0.0, 10, 2, {0.105, 0.0}},
      {"high-pass", 1, 0.3, 0.0, 10, 5, {0.0382359, -0.1540534, 0.21, -0.1540534, 0.0382359}},
      {"band-stop", 3, 0.2, 0.25, 10, 5, {0.0422226, -0.0070158, 0.455, -0.0070158, 0.0422226}},
      {"unknown kind", 7, 0.2, 0.25, 10, 4, {0.0, 0.0, 0.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFIRFilter f(c.kind, c.f1, c.f2, c.percent, c.count);
    ASSERT_EQ(f.Count(), c.count);
    ASSERT_EQ(f.Taps().size(), c.taps.size());
    for (std::size_t k = 0; k < c.taps.size(); ++k) EXPECT_NEAR(f.Taps()[k], c.taps[k], kSevenDecimals) << "tap " << k;
  }
}

// The receiver's filter: 1800 Hz carrier, 400 Hz bandwidth at 8000 Hz.
TEST(TFIRFilter, ReceiverDesign) {
  const TFIRFilter f(2, 0.2, 0.25, 10, 30);
  const std::vector<double>& t = f.Taps();
  EXPECT_NEAR(t[14], 0.055, kCentreTol);
  EXPECT_NEAR(t[13], 0.00856080, kEightDecimals);
  EXPECT_NEAR(t[0], 0.00876680, kEightDecimals);
  EXPECT_EQ(t[29], 0.0);
  for (int k = 1; k <= 14; ++k) EXPECT_EQ(t[14 + k], t[14 - k]) << "k " << k;
}

TEST(TFIRFilter, ImpulseComesOutInTapOrder) {
  TFIRFilter f(2, 0.2, 0.25, 10, 30);
  std::vector<double> y;
  for (int i = 0; i < 40; ++i) y.push_back(f.Filter(i == 0 ? 1.0 : 0.0));
  EXPECT_NEAR(y[0], 0.00876680, kEightDecimals);
  EXPECT_EQ(y[1], 0.0);
  EXPECT_NEAR(y[2], 0.00876680, kEightDecimals);
  EXPECT_NEAR(y[3], 0.0169083, kSevenDecimals);
  EXPECT_EQ(y[16], f.Taps()[14]);
  EXPECT_NEAR(y[16], 0.055, kCentreTol);
  // Taps[0] now, then Taps[29], Taps[28], ..., Taps[1], then nothing.
  EXPECT_EQ(y[0], f.Taps()[0]);
  for (int k = 1; k < 30; ++k) EXPECT_EQ(y[static_cast<std::size_t>(k)], f.Taps()[static_cast<std::size_t>(30 - k)]);
  for (int k = 30; k < 40; ++k) EXPECT_EQ(y[static_cast<std::size_t>(k)], 0.0);
}

// A plain delay line holding x(t - Count + 1) .. x(t), summed in tap order.
TEST(TFIRFilter, MatchesNaiveDelayLine) {
  for (std::int32_t count : {1, 2, 5, 30, 31}) {
    SCOPED_TRACE(count);
    TFIRFilter f(2, 0.2, 0.25, 10, count);
    const std::vector<double> x = RandomSignal(200, 11);
    std::vector<double> line(static_cast<std::size_t>(count), 0.0);  // line[j] = x(t - count + 1 + j)
    for (double v : x) {
      line.erase(line.begin());
      line.push_back(v);
      double sum = 0.0;
      sum = sum + line[static_cast<std::size_t>(count - 1)] * f.Taps()[0];
      for (std::int32_t k = 1; k < count; ++k) sum = sum + line[static_cast<std::size_t>(k - 1)] * f.Taps()[static_cast<std::size_t>(k)];
      EXPECT_EQ(f.Filter(v), sum);
    }
  }
}

// The block form must give the same bits as the per-sample form, at every
// vector width, for any block size and when the two are mixed on one filter.
TEST(TFIRFilter, BlockFormMatchesPerSample) {
  const std::int32_t sizes[] = {0, 1, 2, 3, 15, 16, 17, 33, 63, 65, 1023, 1024, 1025, 2500};
  ForEachCpuLevel([&] {
    for (std::int32_t count : {1, 2, 30, 33, 80}) {
      SCOPED_TRACE(count);
      TFIRFilter plain(2, 0.2, 0.25, 10, count), block(2, 0.2, 0.25, 10, count);
      const std::vector<double> x = RandomSignal(16000, 3);
      std::vector<double> y(x.size());
      std::size_t pos = 0;
      bool mixPlain = false;
      for (std::int32_t n : sizes) {
        for (int rep = 0; rep < 2; ++rep) {
          SCOPED_TRACE(testing::Message() << "block of " << n << " at " << pos);
          ASSERT_LE(pos + static_cast<std::size_t>(n), x.size());
          block.FilterBlock(&x[pos], &y[pos], n);
          for (std::int32_t i = 0; i < n; ++i) ASSERT_EQ(y[pos + i], plain.Filter(x[pos + i])) << "i " << i;
          pos += static_cast<std::size_t>(n);
          // Every other block a few samples go through Filter on the block filter too.
          mixPlain = !mixPlain;
          for (int i = 0; mixPlain && i < 3; ++i, ++pos) ASSERT_EQ(block.Filter(x[pos]), plain.Filter(x[pos]));
        }
      }
    }
  });
}

TEST(TFIRFilter, BlockFormWorksInPlace) {
  TFIRFilter plain(2, 0.2, 0.25, 10, 30), block(2, 0.2, 0.25, 10, 30);
  std::vector<double> x = RandomSignal(3000, 5);
  const std::vector<double> in = x;
  block.FilterBlock(x.data(), x.data(), static_cast<std::int32_t>(x.size()));
  for (std::size_t i = 0; i < in.size(); ++i) ASSERT_EQ(x[i], plain.Filter(in[i])) << "i " << i;
}

TEST(TFIRFilter, ZeroWidthTransitionIsInvalidOperation) {
  const struct {
    const char* name;
    std::int32_t kind;
    double f1, f2, percent;
  } cases[] = {
      {"percent 0", 2, 0.2, 0.25, 0},
      {"band-pass F1 = F2", 2, 0.2, 0.2, 10},
      {"band-stop F1 = F2", 3, 0.2, 0.2, 10},
      {"low-pass F1 = 0", 0, 0.0, 0.0, 10},
      {"high-pass F1 = 0.5", 1, 0.5, 0.0, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      TFIRFilter f(c.kind, c.f1, c.f2, c.percent, 30);
      ADD_FAILURE() << "no error";
    } catch (const EMathError& e) {
      EXPECT_EQ(e.Fault(), TMathFault::InvalidOperation);
      EXPECT_STREQ(e.what(), "Invalid floating point operation");
    }
    // With only the centre tap there is no quotient to fault.
    for (std::int32_t count : {1, 2}) EXPECT_NO_THROW(TFIRFilter(c.kind, c.f1, c.f2, c.percent, count));
  }
}

TEST(TFIRFilter, RefusesFewerThanOneTap) {
  for (std::int32_t count : {0, -30}) {
    SCOPED_TRACE(count);
    EXPECT_THROW(TFIRFilter(2, 0.2, 0.25, 10, count), std::invalid_argument);
  }
}

}  // namespace
