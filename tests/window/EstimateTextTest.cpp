// The estimate in the window's words: numbers the fields read back exactly,
// and the memo line.

#include "EstimateText.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/FloatText.h"

namespace {

TEST(EstimateText, FieldNumbersAreShortAndReadBackAsWritten) {
  struct Case {
    double Value;
    int Decimals;
    const char* Text;
  } cases[] = {
      {1800.0, 1, "1800"},      {1800.04, 1, "1800"},   {1800.25, 1, "1800.2"},  // ties to even, as printf
      {187.5, 2, "187.5"},      {199.996, 2, "200"},    {-312.25, 2, "-312.25"},  // I/Q carriers below the centre
      {-0.004, 2, "0"},         {0.35, 2, "0.35"},      {12345678.9, 1, "12345678.9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::string text = FieldNumber(c.Value, c.Decimals);
    EXPECT_EQ(text, c.Text);
    EXPECT_NEAR(StrToFloat(text), c.Value, 0.5 * std::pow(10.0, -c.Decimals) + 1e-9);
  }
}

TEST(EstimateText, TheMemoLineSaysEveryValueAndItsConfidence) {
  coherent::TEstimate e;
  e.Found = true;
  e.Params.CarrierHz = 1500.04;
  e.Params.SymbolRate = 299.987;
  e.Params.Phases = 8;
  e.Params.Pulse = coherent::TPulse::RootRaisedCosine;
  e.Params.Rolloff = 0.35;
  e.EsN0dB = 19.84;
  e.CarrierConfidence = 0.99;
  e.RateConfidence = 0.975;
  e.PhasesConfidence = 0.9;
  e.PulseConfidence = 0.8;
  e.Confidence = 0.8;
  EXPECT_EQ(EstimateLine(e),
            "Оценка: несущая 1500 Гц, скорость 299.99 Бод, ФМ8, импульс RRC 0.35, Es/N0 19.8 дБ; "
            "достоверность 0.8 (несущая 0.99, скорость 0.97, фазы 0.9, импульс 0.8)");
  e.Params.Pulse = coherent::TPulse::Rect;
  EXPECT_NE(EstimateLine(e).find(", импульс прямоугольный, "), std::string::npos);

  EXPECT_EQ(ModulIndexOfPhases(2), 0);
  EXPECT_EQ(ModulIndexOfPhases(4), 1);
  EXPECT_EQ(ModulIndexOfPhases(8), 2);
  EXPECT_THROW(ModulIndexOfPhases(16), std::invalid_argument);
}

TEST(EstimateText, BurstLineSaysTheSpanAndTheBurstsValues) {
  coherent::TBurstResult b;
  b.StartS = 4.214;
  b.EndS = 7.349;
  b.Params.CarrierHz = 1503.44;
  b.Params.SymbolRate = 1200.417;
  b.EsN0dB = 11.24;
  EXPECT_EQ(BurstLine(b, 2), "Пачка 2: 4.21-7.35 с, несущая 1503.4 Гц, скорость 1200.42 Бод, Es/N0 11.2 дБ");
  b.Params.SweepHzPerS = -38.46;
  EXPECT_NE(BurstLine(b, 2).find(" Гц, уход -38.5 Гц/с, скорость "), std::string::npos);
}

// The classic receiver's band is twice the rate, narrowed to fit the
// recording's band; its carrier loop is proposed where it stays stable.
TEST(ClassicFit, BandTwiceTheRateAndTrackingWhereTheLoopHolds) {
  struct Case {
    double Carrier, Rate, SampleRate;
    double Band;
    bool Tracking;
  } cases[] = {
      {1800.0, 200.0, 8000.0, 400.0, true},     // the design's own pair
      {1800.0, 1000.0, 8000.0, 2000.0, true},
      {1800.0, 199.996, 8000.0, 399.0, true},   // whole hertz, rounded down
      {1800.0, 150.0, 8000.0, 300.0, false},    // the loop would overshoot
      {1800.0, 172.3, 8000.0, 344.0, false},
      {1800.0, 172.4, 8000.0, 344.0, true},
      {300.0, 1000.0, 8000.0, 600.0, true},     // not below 0 Hz
      {3900.0, 500.0, 8000.0, 200.0, true},     // not beyond half the sample rate
      {3999.8, 500.0, 8000.0, 1.0, true},       // at least 1 Hz
      {1800.0, 1000.0, 48000.0, 2000.0, false},  // at 48 kHz the loop needs 1034 Bd
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Carrier << " Hz, " << c.Rate << " Bd, " << c.SampleRate << " Hz");
    const TClassicFit fit = FitClassic(c.Carrier, c.Rate, c.SampleRate);
    EXPECT_EQ(fit.BandHz, c.Band);
    EXPECT_EQ(fit.Tracking, c.Tracking);
  }
  EXPECT_EQ(ClassicFitLine(FitClassic(1800.0, 1000.0, 8000.0), 8000.0),
            "Классический приёмник: полоса фильтра 2000 Гц, АПЧ включена");
  EXPECT_EQ(ClassicFitLine(FitClassic(1800.0, 100.0, 8000.0), 8000.0),
            "Классический приёмник: полоса фильтра 200 Гц, АПЧ выключена: ниже 172 Бод петля несущей неустойчива");
}

}  // namespace
