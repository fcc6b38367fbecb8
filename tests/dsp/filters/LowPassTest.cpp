/*
 * Checks the two recursive low-pass filters against worked values. TLPFPor1 is tested through its
 * coefficients and its step response. TIirLPF is tested in two ways: by running Filter on impulses
 * and steps, and by computing one section's frequency response from its coefficients with
 * SectionGain, which needs no samples. Each test builds its own filter, so no state passes between
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "dsp/EMathError.h"
#include "dsp/TIirLPF.h"
#include "dsp/TLPFPor1.h"

namespace {

// The worked values are quoted to eight decimals; half a unit of the last digit.
constexpr double kEightDecimals = 5e-9;
constexpr double kPi = 3.14159265358979323846;

TEST(TLPFPor1, CoefficientsAndStepResponse) {
  TLPFPor1 f(200, 8000);
  EXPECT_NEAR(f.Alpha(), 0.15707963, kEightDecimals);
  EXPECT_NEAR(f.Decay(), 0.84292037, kEightDecimals);
  EXPECT_EQ(f.Decay(), 1.0 - f.Alpha());
  EXPECT_EQ(f.Last(), 0.0);
  // Each output is 1 - Decay^n: the second is 1 - 0.84292037^2 = 0.28948525.
  for (double expected : {0.15707963, 0.28948525, 0.40109265}) EXPECT_NEAR(f.Filter(1.0), expected, kEightDecimals);
  double y = 0.0;
  for (int i = 0; i < 200; ++i) y = f.Filter(1.0);
  EXPECT_NEAR(y, 1.0, 1e-12);  // 0.843^200 is far below 1e-12
}

// The response of one section, from its coefficients.
double SectionGain(const TIirLPF& f, double hz, double sampleRate) {
  const std::complex<double> z1 = std::polar(1.0, -2 * kPi * hz / sampleRate);  // z^-1
  const std::complex<double> num = f.B0() * (1.0 + f.B1() * z1 + z1 * z1);
  // A1 is subtracted and A2 added, matching a recursion that adds A1 times the last output and
  // subtracts A2 times the one before.
  const std::complex<double> den = 1.0 - f.A1() * z1 + f.A2() * z1 * z1;
  return std::abs(f.Gain() * num / den);
}

TEST(TIirLPF, ReceiverCoefficients) {
  const TIirLPF f(2, 200, 8000, 0.8, 0.8);
  EXPECT_NEAR(f.A2(), 0.66037474, kEightDecimals);
  EXPECT_NEAR(f.A1(), 1.56893603, kEightDecimals);
  EXPECT_NEAR(f.B0(), 0.02285968, kEightDecimals);
  EXPECT_EQ(f.B1(), 2.0);
  EXPECT_EQ(f.Gain(), 0.8);
  EXPECT_EQ(f.Sections(), 2);
}

TEST(TIirLPF, QuotedResponses) {
  const struct {
    const char* name;
    std::uint8_t sections;
    double input;  // first sample; the rest are input for a step, 0 for an impulse
    bool step;
    // The first impulse output is Gain * B0 = 0.8 * 0.02285968 = 0.01828774; two sections square
    // it to 0.00033444.
    std::vector<double> outputs;
  } cases[] = {
      {"one section, impulse", 1, 1.0, false, {0.01828774, 0.06526778, 0.10861195, 0.12730401}},
      {"two sections, step", 2, 1.0, true, {0.00033444, 0.00272164, 0.01095406}},
      {"no sections", 0, 3.5, true, {3.5, 3.5, 3.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIirLPF f(c.sections, 200, 8000, 0.8, 0.8);
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
      const double x = (i == 0 || c.step) ? c.input : 0.0;
      EXPECT_NEAR(f.Filter(x), c.outputs[i], kEightDecimals) << "sample " << i;
    }
  }
}

TEST(TIirLPF, StepSettlesAtGainPerSection) {
  TIirLPF f(2, 200, 8000, 0.8, 0.8);
  double y = 0.0;
  for (int i = 0; i < 2000; ++i) y = f.Filter(1.0);  // settled long before
  // Each section passes a constant at 0.8, so two give 0.8 * 0.8.
  EXPECT_NEAR(y, 0.64, 1e-9);
}

TEST(TIirLPF, SectionPeaksAtFrequency) {
  const TIirLPF f(1, 200, 8000, 0.8, 0.8);
  double peakHz = 0.0, peak = 0.0;
  // Steps of 0.5 are exact in binary, so hz hits 200.0 itself and the peak can be compared with
  // EXPECT_EQ.
  for (double hz = 0.0; hz <= 1000.0; hz += 0.5) {
    const double g = SectionGain(f, hz, 8000);
    if (g > peak) peak = g, peakHz = hz;
  }
  EXPECT_EQ(peakHz, 200.0);
  EXPECT_NEAR(peak, 0.81986, 5e-6);  // quoted to five decimals
  EXPECT_NEAR(SectionGain(f, 0.0, 8000), 0.8, 1e-12);
}

TEST(TIirLPF, ZeroFrequencyGivesSilence) {
  TIirLPF f(2, 0, 8000, 0.8, 0.8);
  EXPECT_EQ(f.B0(), 0.0);
  for (double x : {1.0, -50.0, 1e6}) EXPECT_EQ(f.Filter(x), 0.0);
}

TEST(TIirLPF, QualityWithoutPeakIsInvalidOperation) {
  try {
    // A second-order low-pass peaks above zero frequency only for a quality over 1/sqrt(2) =
    // 0.7071; 0.7 falls just short.
    TIirLPF f(2, 200, 8000, 0.7, 0.8);
    ADD_FAILURE() << "no error";
  } catch (const EMathError& e) {
    EXPECT_EQ(e.Fault(), TMathFault::InvalidOperation);
    EXPECT_STREQ(e.what(), "Invalid floating point operation");
  }
}

}  // namespace
