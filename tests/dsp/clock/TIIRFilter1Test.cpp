#include "dsp/TIIRFilter1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace {

// The receiver's envelope filter: two sections at 200 Hz, 20 Hz wide.
constexpr std::uint8_t kSections = 2;
constexpr double kCentre = 200.0;
constexpr double kBandwidth = 20.0;
constexpr double kRate = 8000.0;
constexpr double kGain = 0.8;
// One section alone, widened by cbrt(2) instead of cbrt(4), gets the same
// section width (31.748 Hz) when asked for 20 * cbrt(2) Hz.
constexpr double kOneSectionBandwidth = 25.198421;

TEST(TIIRFilter1, DesignValuesToTheirLastPrintedDigit) {
  struct Case {
    const char* name;
    std::uint8_t sections;
    double bandwidth;
    float bandCoef, bandTol;  // tolerance: half a unit of the last printed digit
    float centreCoef, centreTol;
  };
  const Case cases[] = {
      {"receiver design", kSections, kBandwidth, 0.97537094f, 5e-9f, 0.98768836f, 5e-9f},
      // 1.26 * 5000 is beyond 4000 Hz, so the section width is clamped to 3999.5.
      {"clamped width", 1, 5000.0, -0.9996075f, 5e-8f, 0.98768836f, 5e-9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TIIRFilter1 f(c.sections, kCentre, c.bandwidth, kRate, kGain);
    EXPECT_NEAR(f.BandCoef(), c.bandCoef, c.bandTol);
    EXPECT_NEAR(f.CentreCoef(), c.centreCoef, c.centreTol);
    EXPECT_EQ(f.Gain(), 0.8f);
    EXPECT_EQ(f.Sections(), c.sections);
  }
}

TEST(TIIRFilter1, ImpulseResponseToTheLastPrintedDigit) {
  struct Case {
    const char* name;
    std::uint8_t sections;
    double bandwidth;
    double out[4];
    double tol[4];  // half a unit of each value's last printed digit
  };
  const Case cases[] = {
      {"one section", 1, kOneSectionBandwidth,
       {0.019703245, 0.038442034, 0.036081148, 0.032900918},
       {5e-10, 5e-10, 5e-10, 5e-10}},
      {"two sections", kSections, kBandwidth,
       {0.00038821900, 0.0015148669, 0.0028996220, 0.0040705752},
       {5e-12, 5e-11, 5e-11, 5e-11}},
  };
  const TIIRFilter1 reference(kSections, kCentre, kBandwidth, kRate, kGain);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIIRFilter1 f(c.sections, kCentre, c.bandwidth, kRate, kGain);
    ASSERT_EQ(f.BandCoef(), reference.BandCoef());  // the same section design
    for (int n = 0; n < 4; ++n) {
      SCOPED_TRACE(n);
      EXPECT_NEAR(f.Filter(n == 0 ? 1.0 : 0.0), c.out[n], c.tol[n]);
    }
  }
}

TEST(TIIRFilter1, PassesTheCentreToneWithGainTwoKToTheSections) {
  // Settling: the sections ring down with a time constant of about 10 ms
  // (80 samples); two seconds is far beyond that.
  constexpr int kSettle = 16000;
  constexpr int kMeasure = 400;  // ten periods of the tone
  // The centre coefficient rounded to float moves the peak a little off
  // 200 Hz; the peak of the sampled output comes out within 0.1 %.
  constexpr double kGainTol = 0.003;
  TIIRFilter1 f(kSections, kCentre, kBandwidth, kRate, kGain);
  double peak = 0.0;
  for (int n = 0; n < kSettle + kMeasure; ++n) {
    const double y =
        f.Filter(std::sin(2.0 * std::numbers::pi * kCentre * n / kRate));
    if (n >= kSettle) peak = std::fmax(peak, std::fabs(y));
  }
  EXPECT_NEAR(peak, 2.56, kGainTol);
}

TEST(TIIRFilter1, ConstantInputDecays) {
  // Every section blocks 0 Hz. Single-precision state does not decay to an
  // exact 0: it settles into a rounding noise of a few 1e-6.
  constexpr double kFloatNoiseFloor = 1e-5;
  TIIRFilter1 f(kSections, kCentre, kBandwidth, kRate, kGain);
  double early = 0.0;
  for (int n = 0; n < 200; ++n) early = std::fmax(early, std::fabs(f.Filter(1.0)));
  ASSERT_GT(early, 0.01);  // the step does get through at first
  double late = 0.0;
  for (int n = 200; n < 8000; ++n) {
    const double y = f.Filter(1.0);
    if (n >= 4000) late = std::fmax(late, std::fabs(y));
  }
  EXPECT_LT(late, kFloatNoiseFloor);
}

TEST(TIIRFilter1, RefusesZeroSections) {
  try {
    TIIRFilter1 f(0, kCentre, kBandwidth, kRate, kGain);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("1 to 255"), std::string::npos) << e.what();
  }
}

}  // namespace
