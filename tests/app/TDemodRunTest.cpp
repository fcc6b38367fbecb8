#include "app/TDemodRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "../dsp/CpuLevels.h"
#include "RecordingHost.h"
#include "app/FloatText.h"
#include "cli/score/SymbolScore.h"
#include "dsp/EMathError.h"
#include "synth/PskGenerator.h"

namespace {

// Symbols left out before scoring: the gain control, the filters, the
// symbol clock and (with tracking) the carrier loop settle within the first
// second at 200 baud.
constexpr int kSettlingSymbols = 200;

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override { Fourier::FFTSize = 1024; }

  static TMainState Loaded(std::vector<std::int16_t> samples) {
    TMainState state;
    state.SampleRate = 8000;
    state.SampleCount = static_cast<std::int32_t>(samples.size());
    state.Samples.assign(samples.begin(), samples.end());
    return state;
  }

  // Clean (or noisy) PSK at the default 1800 Hz and 200 baud.
  static TPskSignal Psk(int phases, double seconds, double initialPhaseDeg, double offsetHz = 0.0,
                        std::optional<double> esN0dB = std::nullopt) {
    TPskSettings s;
    s.Phases = phases;
    s.SampleCount = static_cast<std::int64_t>(seconds * 8000);
    s.InitialPhaseDeg = initialPhaseDeg;
    s.OffsetHz = offsetHz;
    s.EsN0dB = esN0dB;
    s.Seed = 7;
    return GeneratePsk(s);
  }

  TRunDisplays& Displays() {
    if (!Displays_) Displays_ = std::make_unique<TRunDisplays>(ImSpec, ImVec);
    return *Displays_;
  }
  // Lights one vector-diagram pixel, to see whether a run cleared it.
  void MarkVector() {
    ImVec.BrushColor = clYellow;
    ImVec.FillRect(5, 5, 6, 6);
  }
  bool VectorBlack() const {
    for (TColor p : ImVec.Pixels())
      if (p != clBlack) return false;
    return true;
  }

  TBitmap ImSpec{400, 200};
  TBitmap ImVec{200, 200};
  std::unique_ptr<TRunDisplays> Displays_;
};

TEST_F(RunTest, BlocksStartBelowTheCountLessOneBlock) {
  struct TCase {
    std::int32_t Count;   // SampleCount; -1 is what a 42-byte file would give
    int Blocks;
    std::vector<int> Progress;
  } cases[] = {
      {-1, 0, {}},       {0, 0, {}},          {1024, 0, {}},          {1025, 1, {0}},
      {2048, 1, {0}},    {2049, 2, {0, 50}},  {4097, 4, {0, 25, 50, 75}},
  };
  const TPskSignal signal = Psk(2, 1.0, -45.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Count);
    TMainState state = Loaded({signal.Samples.begin(), signal.Samples.begin() + std::max(c.Count, 0)});
    state.SampleCount = c.Count;
    TRecordingHost host;
    MarkVector();
    const TRunResult result = RunDemodulation(state, TRunFields{}, host, &Displays());
    EXPECT_EQ(result.Blocks, c.Blocks);
    EXPECT_EQ(host.Blocks, c.Blocks);
    EXPECT_EQ(host.Progress, c.Progress);
    // The memo holds exactly the one result line, empty when no block ran.
    EXPECT_EQ(host.Memo, std::vector<std::string>{result.Text});
    if (c.Blocks == 0) {
      EXPECT_EQ(result.Text, "");
    }
    // Set-up grays the carrier lamp and clears the memo; the end writes the
    // line, then grays the clock lamp, then the carrier lamp.
    ASSERT_GE(host.Log.size(), 5u);
    EXPECT_EQ(host.Log[0], "carrier gray");
    EXPECT_EQ(host.Log[1], "memo clear");
    const std::vector<std::string> end(host.Log.end() - 3, host.Log.end());
    EXPECT_EQ(end, (std::vector<std::string>{"memo line " + result.Text, "clock gray", "carrier gray"}));
    EXPECT_TRUE(VectorBlack());
    if (c.Blocks > 0) {
      for (int y = 0; y < 200; ++y) ASSERT_EQ(ImSpec.Pixel(180, y), clRed) << "marker row " << y;
    }
  }
}

TEST_F(RunTest, DigitsFollowTheModulationAndRunsRepeat) {
  // Eight phases with some noise, so every modulation sees every kind of point.
  const TPskSignal signal = Psk(8, 6.0, 0.0, 0.0, 20.0);
  const TMainState original = Loaded(signal.Samples);
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    const int phases = 2 << index;
    TRunFields fields;
    fields.ModulIndex = index;
    TMainState state = original;
    TRecordingHost first;
    first.Tracking = true;
    const TRunResult a = RunDemodulation(state, fields, first, nullptr);
    TRecordingHost second;
    second.Tracking = true;
    const TRunResult b = RunDemodulation(state, fields, second, nullptr);
    EXPECT_EQ(a.Text, b.Text);

    const std::set<char> digits(a.Text.begin(), a.Text.end());
    std::set<char> expected;
    for (int k = 0; k < phases; ++k) expected.insert(static_cast<char>('0' + k));
    EXPECT_EQ(digits, expected);
    // One digit per strobe, each reported with its own digit.
    ASSERT_EQ(first.Strobes.size(), a.Text.size());
    EXPECT_EQ(a.Strobes, static_cast<std::int64_t>(a.Text.size()));
    for (std::size_t i = 0; i < a.Text.size(); ++i) {
      ASSERT_EQ(first.Strobes[i].Digit, a.Text[i]);
      ASSERT_EQ(first.Strobes[i].Index, static_cast<std::int64_t>(i));
    }
    // The check box is read at every strobe, never elsewhere.
    EXPECT_EQ(first.TrackingReads, static_cast<int>(a.Text.size()));
  }
}

TEST_F(RunTest, CleanRecordingsDecodeWithoutErrorOnceSettled) {
  // Without tracking the constellation keeps a fixed rotation set by the
  // carrier and the chain's delay; the initial phases below put the points
  // about 8 degrees from the decision points, well inside every decision
  // region. The 20 Hz offset rows need the carrier loop.
  struct TCase {
    const char* Name;
    int Phases;
    double InitialPhaseDeg;
    double OffsetHz;
    bool Tracking;
    bool Clean;  // false: expected to fail, showing what the loop is for
  } cases[] = {
      {"2 phases", 2, -45.0, 0.0, false, true},
      {"4 phases", 4, 45.0, 0.0, false, true},
      {"8 phases", 8, 0.0, 0.0, false, true},
      {"2 phases 20 Hz high, tracking", 2, -45.0, 20.0, true, true},
      {"2 phases 20 Hz low, tracking", 2, 60.0, -20.0, true, true},
      {"2 phases 20 Hz high, no tracking", 2, -45.0, 20.0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPskSignal signal = Psk(c.Phases, 20.0, c.InitialPhaseDeg, c.OffsetHz);
    TMainState state = Loaded(signal.Samples);
    TRecordingHost host;
    host.Tracking = c.Tracking;
    TRunFields fields;
    fields.ModulIndex = c.Phases == 2 ? 0 : c.Phases == 4 ? 1 : 2;
    const TRunResult result = RunDemodulation(state, fields, host, nullptr);

    TScoreSettings score;
    score.Phases = c.Phases;
    score.SkipSymbols = kSettlingSymbols;
    const TScore s = ScoreDigits(result.Text, signal.Digits, score);
    ASSERT_TRUE(s.Aligned);
    EXPECT_GT(s.Compared, 3500);  // 4000 symbols sent in 20 s
    if (c.Clean) {
      EXPECT_EQ(s.Errors, 0) << ScoreLine(s, score);
    } else {
      EXPECT_GT(s.SymbolErrorRate(), 0.2) << ScoreLine(s, score);
    }
    if (c.Tracking) {
      int lit = 0;
      for (TColor colour : host.CarrierLampAtBlockEnd) lit += colour == clRed;
      EXPECT_GT(lit, static_cast<int>(host.CarrierLampAtBlockEnd.size()) * 9 / 10);
    }
    // The clock settles on a clean recording whatever the carrier does.
    EXPECT_GT(result.ClockLitStrobes, result.Strobes * 9 / 10);
  }
}

// Everything a host and the displays can see of one run.
struct TSeen {
  std::string Text;
  std::vector<std::string> Log;
  std::vector<TStrobeEvent> Strobes;
  std::vector<int> Progress;
  std::vector<TColor> Spectrum, Vector;  // the two images at the end
  std::string Error;                     // the message of the error that ended the run, if any
};

TSeen Watch(TMainState state, const TRunFields& fields, bool tracking, TRunForm form, bool draw,
           const std::function<void(TMainState&, int block)>& duringMessages = {}) {
  TBitmap imSpec{400, 200}, imVec{200, 200};
  std::unique_ptr<TRunDisplays> displays;
  if (draw) displays = std::make_unique<TRunDisplays>(imSpec, imVec);
  TRecordingHost host;
  host.Tracking = tracking;
  if (duringMessages) host.DuringMessages = [&](int block) { duringMessages(state, block); };
  TSeen seen;
  try {
    seen.Text = RunDemodulation(state, fields, host, displays.get(), form).Text;
  } catch (const std::exception& e) {
    seen.Error = e.what();
  }
  seen.Log = host.Log;
  seen.Strobes = host.Strobes;
  seen.Progress = host.Progress;
  seen.Spectrum = imSpec.Pixels();
  seen.Vector = imVec.Pixels();
  return seen;
}

// The fast form against the plain reference: every digit, lamp, strobe
// value and pixel the same, bit for bit (EXPECT_EQ on doubles).
void ExpectSameRun(const TSeen& fast, const TSeen& plain) {
  EXPECT_EQ(fast.Error, plain.Error);
  EXPECT_EQ(fast.Text, plain.Text);
  EXPECT_EQ(fast.Log, plain.Log);
  EXPECT_EQ(fast.Progress, plain.Progress);
  ASSERT_EQ(fast.Strobes.size(), plain.Strobes.size());
  for (std::size_t i = 0; i < fast.Strobes.size(); ++i) {
    const TStrobeEvent& a = fast.Strobes[i];
    const TStrobeEvent& b = plain.Strobes[i];
    ASSERT_EQ(a.SamplePos, b.SamplePos) << "strobe " << i;
    ASSERT_EQ(a.Digit, b.Digit) << "strobe " << i;
    ASSERT_EQ(a.I, b.I) << "strobe " << i;
    ASSERT_EQ(a.Q, b.Q) << "strobe " << i;
    ASSERT_EQ(a.PhaseErr, b.PhaseErr) << "strobe " << i;
    ASSERT_EQ(a.CarrierLit, b.CarrierLit) << "strobe " << i;
    ASSERT_EQ(a.ClockLit, b.ClockLit) << "strobe " << i;
  }
  EXPECT_TRUE(fast.Spectrum == plain.Spectrum);
  EXPECT_TRUE(fast.Vector == plain.Vector);
}

// The fast form's stages pick their vector width from the processor: each
// comparison below runs at every width this processor has, so that a fault
// in a narrower form shows here too, not only on a machine that lacks the
// widest.
class FastFormTest : public RunTest, public testing::WithParamInterface<TCpuLevel> {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    Cap_.emplace(GetParam());
  }
  void TearDown() override { Cap_.reset(); }

 private:
  std::optional<TCpuLevelCap> Cap_;  // the width held while the test runs
};

INSTANTIATE_TEST_SUITE_P(EveryVectorLevel, FastFormTest, testing::ValuesIn(SupportedCpuLevels()),
                         [](const testing::TestParamInfo<TCpuLevel>& info) { return CpuLevelName(info.param); });

TEST_P(FastFormTest, TheFastFormMatchesThePlainReference) {
  // Noise, an offset the loop must follow and a length that leaves a partial
  // block, for every modulation with and without tracking.
  struct TCase {
    int Phases;
    double OffsetHz;
    bool Tracking;
    bool Draw;
  } cases[] = {
      {2, 0.0, false, true},  {2, 7.0, true, false}, {4, 0.0, false, false},
      {4, -5.0, true, true},  {8, 0.0, false, false}, {8, 3.0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Phases << " phases, offset " << c.OffsetHz
                                    << (c.Tracking ? ", tracking" : ""));
    const TPskSignal signal = Psk(c.Phases, 3.3, 10.0, c.OffsetHz, 12.0);
    TRunFields fields;
    fields.ModulIndex = c.Phases == 2 ? 0 : c.Phases == 4 ? 1 : 2;
    const TMainState state = Loaded(signal.Samples);
    const TSeen fast = Watch(state, fields, c.Tracking, TRunForm::Fast, c.Draw);
    const TSeen plain = Watch(state, fields, c.Tracking, TRunForm::PlainReference, c.Draw);
    ASSERT_GT(plain.Strobes.size(), 500u);
    ExpectSameRun(fast, plain);
  }
}

TEST_P(FastFormTest, TheFastFormFollowsARecordingChangedBetweenBlocks) {
  // The fast form works out each block's band-pass and gain control while
  // the block before runs; a recording loaded meanwhile must be read as the
  // plain reference reads it. Rows: other samples from the next block on;
  // the same samples loaded again; a recording cut short.
  const TPskSignal first = Psk(4, 3.0, 0.0, 0.0, 12.0);
  const TPskSignal second = Psk(4, 3.0, 90.0, 4.0, 6.0);
  const struct {
    const char* Name;
    const std::vector<std::int16_t>* Loads;
    std::size_t Count;
  } cases[] = {
      {"other samples", &second.Samples, second.Samples.size()},
      {"the same samples", &first.Samples, first.Samples.size()},
      {"cut short", &first.Samples, 9000},
  };
  TRunFields fields;
  fields.ModulIndex = 1;
  for (const auto& c : cases) {
    for (bool tracking : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.Name << (tracking ? ", tracking" : ""));
      const auto load = [&](TMainState& state, int block) {
        if (block != 3) return;
        state.Samples.assign(c.Loads->begin(), c.Loads->begin() + static_cast<std::ptrdiff_t>(c.Count));
        state.SampleCount = static_cast<std::int32_t>(c.Count);
      };
      const TMainState state = Loaded(first.Samples);
      const TSeen plain = Watch(state, fields, tracking, TRunForm::PlainReference, true, load);
      ASSERT_GT(plain.Strobes.size(), 200u);
      ExpectSameRun(Watch(state, fields, tracking, TRunForm::Fast, true, load), plain);
    }
  }
}

TEST_P(FastFormTest, TheFastFormEndsAtTheSameFaultAsThePlainReference) {
  // Both forms end the run at the same step with the same message, having
  // shown the same. The carrier rows step the oscillator by more than a
  // full turn per sample, so its shaping grows without bound until the
  // envelope filter overflows: at once (1e15), while the fast form has
  // already run ahead, or after hundreds of strobes (808000). The rate rows
  // make the gain control's smoother run away: in the first block (1e306)
  // or after hundreds of strobes (3000).
  const TRunFields cases[] = {{"1e15", "200", "400", 1},
                              {"808000", "200", "400", 1},
                              {"1800", "1e306", "400", 0},
                              {"1800", "3000", "400", 2}};
  const TPskSignal signal = Psk(4, 12.0, 0.0, 0.0, 20.0);
  for (const TRunFields& fields : cases) {
    SCOPED_TRACE(fields.Freq + " " + fields.Rate);
    for (bool tracking : {false, true}) {
      const TMainState state = Loaded(signal.Samples);
      const TSeen plain = Watch(state, fields, tracking, TRunForm::PlainReference, true);
      EXPECT_NE(plain.Error, "");
      ExpectSameRun(Watch(state, fields, tracking, TRunForm::Fast, true), plain);
    }
  }
}

TEST_F(RunTest, ABadFieldStopsBeforeAnySample) {
  struct TCase {
    TRunFields Fields;
    const char* Message;
    double CarrierFreq, SymbolRate;  // afterwards; 111 and 222 held before
  } cases[] = {
      {{"abc", "200", "400", 0}, "'abc' is not a valid floating point value", 111.0, 222.0},
      {{"1800", "1,5", "400", 0}, "'1,5' is not a valid floating point value", 1800.0, 222.0},
      {{"1800", "200", "", 0}, "'' is not a valid floating point value", 1800.0, 200.0},
  };
  const TPskSignal signal = Psk(2, 1.0, 0.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    TMainState state = Loaded(signal.Samples);
    state.CarrierFreq = 111.0;
    state.SymbolRate = 222.0;
    TRecordingHost host;
    MarkVector();
    try {
      RunDemodulation(state, c.Fields, host, &Displays());
      ADD_FAILURE() << "ran";
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    EXPECT_EQ(state.CarrierFreq, c.CarrierFreq);
    EXPECT_EQ(state.SymbolRate, c.SymbolRate);
    EXPECT_TRUE(host.Log.empty());
    EXPECT_TRUE(host.Progress.empty());
    EXPECT_TRUE(VectorBlack());  // cleared before the first field is read
  }
}

TEST_F(RunTest, FloatingPointFaultsEndTheRunAtTheirStep) {
  struct TCase {
    TRunFields Fields;
    bool SetUpDone;  // the fault comes after the memo was cleared
  } cases[] = {
      // The band-pass design divides zero by zero.
      {{"1800", "200", "0", 0}, false},
      // The gain control's smoother gets a weight of about -8e302 on its
      // previous output and runs away within the first block; the overflow
      // is followed by inf - inf, and the invalid operation is reported.
      {{"1800", "1e306", "400", 0}, true},
  };
  const TPskSignal signal = Psk(2, 2.0, 0.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fields.Freq + " " + c.Fields.Rate + " " + c.Fields.Band);
    TMainState state = Loaded(signal.Samples);
    TRecordingHost host;
    try {
      RunDemodulation(state, c.Fields, host, &Displays());
      ADD_FAILURE() << "ran";
    } catch (const EMathError& e) {
      EXPECT_STREQ(e.what(), "Invalid floating point operation");
    }
    if (c.SetUpDone) {
      EXPECT_EQ(host.Only("memo"), std::vector<std::string>{"memo clear"});  // no result line
    } else {
      EXPECT_TRUE(host.Log.empty());
    }
    for (const TStrobeEvent& e : host.Strobes) {
      ASSERT_TRUE(std::isfinite(e.I) && std::isfinite(e.Q)) << "decided from a faulty point at " << e.SamplePos;
    }
  }
}

TEST_F(RunTest, AModulationOutsideTheListChangesNothing) {
  const TPskSignal signal = Psk(2, 1.0, 0.0);
  for (int index : {-1, 3}) {
    SCOPED_TRACE(index);
    TMainState state = Loaded(signal.Samples);
    state.CarrierFreq = 111.0;
    TRecordingHost host;
    Displays();
    MarkVector();
    TRunFields fields;
    fields.ModulIndex = index;
    EXPECT_THROW(RunDemodulation(state, fields, host, &Displays()), std::invalid_argument);
    EXPECT_EQ(state.CarrierFreq, 111.0);
    EXPECT_TRUE(host.Log.empty());
    EXPECT_FALSE(VectorBlack());
  }
}

TEST_F(RunTest, TheCarrierLampFollowsTheCheckBox) {
  const TPskSignal signal = Psk(2, 10.0, -45.0, 20.0);
  const TMainState original = Loaded(signal.Samples);

  // Never checked: the lamp is grayed at set-up and at the end, nothing else.
  {
    TMainState state = original;
    TRecordingHost host;
    const TRunResult result = RunDemodulation(state, TRunFields{}, host, nullptr);
    EXPECT_EQ(host.Only("carrier"), (std::vector<std::string>{"carrier gray", "carrier gray"}));
    EXPECT_EQ(result.CarrierLitStrobes, 0);
    EXPECT_GT(result.ClockLitStrobes, 0);  // the clock lamp works regardless
  }
  // Unchecked halfway: the lamp keeps its last colour until the end.
  {
    TMainState state = original;
    TRecordingHost host;
    host.Tracking = true;
    constexpr int kSwitchBlock = 40;
    std::size_t strobesBefore = 0;
    host.DuringMessages = [&](int block) {
      if (block == kSwitchBlock) {
        host.Tracking = false;
        strobesBefore = host.Strobes.size();
      }
    };
    RunDemodulation(state, TRunFields{}, host, nullptr);
    ASSERT_GT(strobesBefore, 0u);
    ASSERT_LT(strobesBefore, host.Strobes.size());
    const bool litAtSwitch = host.Strobes[strobesBefore - 1].CarrierLit;
    EXPECT_TRUE(litAtSwitch);
    for (std::size_t i = strobesBefore; i < host.Strobes.size(); ++i) ASSERT_EQ(host.Strobes[i].CarrierLit, litAtSwitch);
    EXPECT_EQ(host.Only("carrier").back(), "carrier gray");
  }
}

TEST_F(RunTest, TheHostCanStopARunOrSwapTheRecording) {
  const TPskSignal signal = Psk(2, 2.0, 0.0);

  // Stopped after the first block (the window is closing): no result line.
  {
    TMainState state = Loaded(signal.Samples);
    TRecordingHost host;
    host.StopAfterBlocks = 1;
    MarkVector();
    const TRunResult result = RunDemodulation(state, TRunFields{}, host, &Displays());
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(result.Blocks, 1);
    EXPECT_TRUE(host.Memo.empty());
    EXPECT_EQ(host.Log.back(), "messages");
  }
  // A shorter recording loaded during the first block's message processing:
  // the run goes on at 1024 over it, and the bound follows its count.
  {
    TMainState state = Loaded(signal.Samples);
    TRecordingHost host;
    host.DuringMessages = [&](int block) {
      if (block == 0) {
        state.Samples.assign(signal.Samples.begin(), signal.Samples.begin() + 2100);
        state.SampleCount = 2100;
      }
    };
    const TRunResult result = RunDemodulation(state, TRunFields{}, host, &Displays());
    EXPECT_EQ(result.Blocks, 2);  // starts 0 and 1024; 2048 is not below 2100 - 1024
    EXPECT_EQ(host.Memo.size(), 1u);
  }
}

}  // namespace
