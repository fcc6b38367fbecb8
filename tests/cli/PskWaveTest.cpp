// The generator's unquantised output: pulse shapes, clock and timing
// offsets, silence, complex baseband and the meaning of Es/N0.

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "synth/PskGenerator.h"
#include "synth/TRrcPulse.h"

namespace {

using std::numbers::pi;

TPskSettings Noiseless(TGenPulse pulse, double sampleRate, double rate, std::int64_t count) {
  TPskSettings s;
  s.Phases = 8;
  s.Pulse = pulse;
  s.SampleRate = sampleRate;
  s.SymbolRate = rate;
  s.SampleCount = count;
  s.Amplitude = 1000.0;
  s.Seed = 11;
  return s;
}

struct TImpairments {
  double SampleRate;
  double Rate;
  double Rolloff;
  double Ppm;
  double Timing;
  double Lead;  // seconds
};

std::ostream& operator<<(std::ostream& os, const TImpairments& c) {
  return os << c.SampleRate << " Hz, " << c.Rate << " Bd, a " << c.Rolloff << ", " << c.Ppm << " ppm, timing "
            << c.Timing << ", lead " << c.Lead << " s";
}

const TImpairments ImpairmentCases[] = {
    {8000.0, 200.0, 0.35, 0.0, 0.0, 0.0},
    {8000.0, 150.7, 0.35, 0.0, 0.37, 0.0},   // 53.08 samples per symbol, late boundary
    {48000.0, 2400.0, 0.2, 800.0, 0.5, 0.25},  // clock running fast, leading silence
    {44100.0, 1200.0, 1.0, -1500.0, 0.9, 0.1},
    {11025.0, 7000.0, 0.5, 0.0, 0.25, 0.0},  // 1.575 samples per symbol: rate near the limit
};

// Complex baseband with the carrier at 0 Hz: a receiver that correlates
// with the pulse centred at each reported symbol centre must find the
// symbol's phase exactly. Catches a wrong pulse, a wrong clock or timing
// offset, a symbol centre reported in the wrong place, and inter-symbol
// interference from a pulse that is not root-Nyquist.
TEST(PskWave, MatchedFilterAtTheSymbolCentresFindsTheSymbols) {
  const double tolerance = 0.01;  // of the amplitude: truncation and interpolation of the pulse stay far below
  for (const TImpairments& c : ImpairmentCases) {
    SCOPED_TRACE(testing::Message() << c);
    TPskSettings s = Noiseless(TGenPulse::RootRaisedCosine, c.SampleRate, c.Rate, 0);
    s.SampleCount = std::llround(300 * c.SampleRate / c.Rate);
    s.Rolloff = c.Rolloff;
    s.ClockOffsetPpm = c.Ppm;
    s.TimingOffset = c.Timing;
    s.LeadingSilence = c.Lead;
    s.Iq = true;
    s.CarrierHz = 0.0;
    const TPskWave w = GeneratePskWave(s);
    ASSERT_EQ(w.SymbolCentres.size(), w.Digits.size());
    const double samplesPerSymbol = c.SampleRate / (c.Rate * (1.0 + c.Ppm * 1e-6));
    EXPECT_NEAR(w.SymbolCentres[0], std::llround(c.Lead * c.SampleRate) + (c.Timing + 0.5) * samplesPerSymbol, 1e-6);

    const TRrcPulse pulse(c.Rolloff);
    // Away from the ends, where the section's edges cut the pulses.
    for (std::size_t k = 20; k + 20 < w.Digits.size(); k += 7) {
      const double centre = w.SymbolCentres[k];
      std::complex<double> y{0.0, 0.0};
      const auto from = static_cast<std::int64_t>(centre - TRrcPulse::Span * samplesPerSymbol);
      const auto to = static_cast<std::int64_t>(centre + TRrcPulse::Span * samplesPerSymbol);
      for (std::int64_t t = from; t <= to; ++t)
        y += std::complex<double>(w.Complex[static_cast<std::size_t>(t)]) * pulse((t - centre) / samplesPerSymbol);
      y /= samplesPerSymbol * s.Amplitude;
      const std::complex<double> sent = std::polar(1.0, 2 * pi * (w.Digits[k] - '0') / 8);
      ASSERT_LT(std::abs(y - sent), tolerance) << "symbol " << k;
    }
  }
}

// Rectangular pulses keep the original form, sample by sample, under every
// offset: the symbol of sample t is floor((t - L) Rs' / Fs - tau), none before
// the first boundary.
TEST(PskWave, RectangularPulsesFollowTheFormulaUnderOffsets) {
  const double tolerance = 1e-3;  // float samples of amplitude 1000
  for (const TImpairments& c : ImpairmentCases) {
    SCOPED_TRACE(testing::Message() << c);
    TPskSettings s = Noiseless(TGenPulse::Rect, c.SampleRate, c.Rate, 20000);
    s.ClockOffsetPpm = c.Ppm;
    s.TimingOffset = c.Timing;
    s.LeadingSilence = c.Lead;
    s.CarrierHz = 1234.5;
    s.InitialPhaseDeg = 30.0;
    const TPskWave w = GeneratePskWave(s);
    const auto lead = std::llround(c.Lead * c.SampleRate);
    const double symbolsPerSample = c.Rate * (1.0 + c.Ppm * 1e-6) / c.SampleRate;
    for (std::size_t t = 0; t < w.Real.size(); ++t) {
      const double u = static_cast<double>(static_cast<std::int64_t>(t) - lead) * symbolsPerSample - c.Timing;
      double expected = 0.0;
      if (static_cast<std::int64_t>(t) >= lead && u >= 0.0) {
        const int d = w.Digits[static_cast<std::size_t>(std::floor(u))] - '0';
        expected = s.Amplitude * std::cos(2 * pi * 1234.5 * static_cast<double>(t) / c.SampleRate + pi / 6 + 2 * pi * d / 8);
      }
      ASSERT_NEAR(w.Real[t], expected, tolerance) << "sample " << t;
    }
  }
}

// The digits are the symbols whose boundary falls inside the signal section;
// a fast or slow symbol clock changes their number, silence does not.
TEST(PskWave, SymbolCountFollowsTheClock) {
  struct Case {
    double Ppm;
    double Timing;
    double Lead, Trail;
    std::size_t Symbols;
  };
  // 80000 samples at 8000 Hz and 1000 Bd: 10000 symbols on a true clock.
  const Case cases[] = {
      {0.0, 0.0, 0.0, 0.0, 10000},   {1000.0, 0.0, 0.0, 0.0, 10010}, {-1000.0, 0.0, 0.0, 0.0, 9990},
      {0.0, 0.5, 0.0, 0.0, 10000},   {0.0, 0.0, 1.5, 2.0, 10000},    {10000.0, 0.2, 0.0, 0.0, 10100},
  };
  for (TGenPulse pulse : {TGenPulse::Rect, TGenPulse::RootRaisedCosine}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (pulse == TGenPulse::Rect ? "rect " : "rrc ") << c.Ppm << " ppm, timing "
                                      << c.Timing << ", silence " << c.Lead << " + " << c.Trail);
      TPskSettings s = Noiseless(pulse, 8000.0, 1000.0, 80000);
      s.ClockOffsetPpm = c.Ppm;
      s.TimingOffset = c.Timing;
      s.LeadingSilence = c.Lead;
      s.TrailingSilence = c.Trail;
      const TPskWave w = GeneratePskWave(s);
      EXPECT_EQ(w.Digits.size(), c.Symbols);
      EXPECT_EQ(w.Real.size(), static_cast<std::size_t>(80000 + 8000 * (c.Lead + c.Trail)));
    }
  }
  // The same seed gives the same digits with either pulse.
  EXPECT_EQ(GeneratePskWave(Noiseless(TGenPulse::Rect, 8000.0, 1000.0, 8000)).Digits,
            GeneratePskWave(Noiseless(TGenPulse::RootRaisedCosine, 8000.0, 1000.0, 8000)).Digits);
}

// Power spectrum of complex baseband by averaged Hann-windowed periodograms.
std::vector<double> PowerSpectrum(const std::vector<std::complex<float>>& z, int n) {
  std::vector<double> power(static_cast<std::size_t>(n), 0.0);
  fftw_complex* buffer = fftw_alloc_complex(static_cast<std::size_t>(n));
  fftw_plan plan = fftw_plan_dft_1d(n, buffer, buffer, FFTW_FORWARD, FFTW_ESTIMATE);
  for (std::size_t start = 0; start + static_cast<std::size_t>(n) <= z.size(); start += static_cast<std::size_t>(n) / 2) {
    for (int i = 0; i < n; ++i) {
      const double window = 0.5 - 0.5 * std::cos(2 * pi * i / n);
      buffer[i][0] = window * z[start + static_cast<std::size_t>(i)].real();
      buffer[i][1] = window * z[start + static_cast<std::size_t>(i)].imag();
    }
    fftw_execute(plan);
    for (int i = 0; i < n; ++i) power[static_cast<std::size_t>(i)] += buffer[i][0] * buffer[i][0] + buffer[i][1] * buffer[i][1];
  }
  fftw_destroy_plan(plan);
  fftw_free(buffer);
  return power;
}

// The root-raised-cosine signal occupies Rs (1 + a) and its raised-cosine
// power spectrum puts the fraction a of the power in the roll-off band
// Rs (1 - a) / 2 < |f| < Rs (1 + a) / 2; rectangular pulses spill far wider.
TEST(PskWave, RootRaisedCosineSpectrumOccupiesItsBand) {
  const int n = 1024;
  for (double a : {0.2, 0.35, 1.0}) {
    SCOPED_TRACE(a);
    TPskSettings s = Noiseless(TGenPulse::RootRaisedCosine, 8000.0, 1000.0, 1 << 17);
    s.Rolloff = a;
    s.Iq = true;
    s.CarrierHz = 0.0;
    const std::vector<double> power = PowerSpectrum(GeneratePskWave(s).Complex, n);
    double total = 0.0, outside = 0.0, rolloff = 0.0;
    for (int i = 0; i < n; ++i) {
      const double f = std::abs((i < n / 2 ? i : i - n) * 8000.0 / n);
      const double p = power[static_cast<std::size_t>(i)];
      total += p;
      // The window widens every line by two bins (15.6 Hz): keep that margin at the edges.
      if (f > 1000.0 * (1 + a) / 2 + 40.0) outside += p;
      if (f > 1000.0 * (1 - a) / 2 && f < 1000.0 * (1 + a) / 2) rolloff += p;
    }
    EXPECT_LT(outside / total, 1e-4);
    EXPECT_NEAR(rolloff / total, a, 0.03 * a + 0.005);
  }
  TPskSettings rect = Noiseless(TGenPulse::Rect, 8000.0, 1000.0, 1 << 17);
  rect.Iq = true;
  rect.CarrierHz = 0.0;
  const std::vector<double> power = PowerSpectrum(GeneratePskWave(rect).Complex, n);
  double total = 0.0, outside = 0.0;
  for (int i = 0; i < n; ++i) {
    total += power[static_cast<std::size_t>(i)];
    if (std::abs((i < n / 2 ? i : i - n) * 8000.0 / n) > 1040.0) outside += power[static_cast<std::size_t>(i)];
  }
  EXPECT_GT(outside / total, 0.05);
}

// Es/N0 measured as its definition reads: the noiseless signal's mean power
// over the section times the samples per symbol, over N0 (2 sigma^2 per real
// sample, 2 sigma^2 = the complex noise's variance per sample with Iq).
// Silence holds noise only, of the same variance.
TEST(PskWave, MeasuredEsN0MatchesTheSetting) {
  const double toleranceDb = 0.1;  // 200000 samples: the power estimates spread by well under 0.02 dB
  const double esn0 = 8.0;
  for (bool iq : {false, true}) {
    for (TGenPulse pulse : {TGenPulse::Rect, TGenPulse::RootRaisedCosine}) {
      SCOPED_TRACE(testing::Message() << (iq ? "complex " : "real ") << (pulse == TGenPulse::Rect ? "rect" : "rrc"));
      TPskSettings s = Noiseless(pulse, 16000.0, 800.0, 200000);
      s.Iq = iq;
      s.CarrierHz = 3000.0;
      s.LeadingSilence = 2.0;
      s.TrailingSilence = 1.0;
      const TPskWave clean = GeneratePskWave(s);
      s.EsN0dB = esn0;
      const TPskWave noisy = GeneratePskWave(s);

      const std::size_t lead = 32000, end = lead + 200000;
      const std::size_t size = iq ? clean.Complex.size() : clean.Real.size();
      ASSERT_EQ(size, end + 16000);
      auto at = [&](const TPskWave& w, std::size_t t) {
        return iq ? std::complex<double>(w.Complex[t]) : std::complex<double>(w.Real[t], 0.0);
      };
      double signalPower = 0.0, sectionNoise = 0.0, silenceNoise = 0.0, silenceSignal = 0.0;
      for (std::size_t t = 0; t < size; ++t) {
        const double noise = std::norm(at(noisy, t) - at(clean, t));
        if (t >= lead && t < end) {
          signalPower += std::norm(at(clean, t));
          sectionNoise += noise;
        } else {
          silenceSignal += std::norm(at(clean, t));
          silenceNoise += noise;
        }
      }
      signalPower /= 200000.0;
      const double meanPower = iq ? signalPower / 2 : signalPower;  // the real signal's power, A^2/2
      EXPECT_NEAR(meanPower, s.Amplitude * s.Amplitude / 2, 0.01 * s.Amplitude * s.Amplitude / 2);
      const double n0 = sectionNoise / 200000.0 * (iq ? 1.0 : 2.0);  // 2 sigma^2 both ways
      const double es = signalPower * 16000.0 / 800.0;
      const double measuredDb = 10 * std::log10(es / n0);
      EXPECT_NEAR(measuredDb, esn0, toleranceDb);
      EXPECT_EQ(silenceSignal, 0.0);
      EXPECT_NEAR(silenceNoise / static_cast<double>(size - 200000), sectionNoise / 200000.0,
                  0.03 * sectionNoise / 200000.0);
      EXPECT_NEAR(noisy.NoiseSigma * noisy.NoiseSigma * (iq ? 2.0 : 1.0), sectionNoise / 200000.0,
                  0.02 * sectionNoise / 200000.0);
    }
  }
}

TEST(PskWave, RefusesImpossibleSettingsSayingWhatIsAllowed) {
  struct Case {
    const char* Name;
    void (*Spoil)(TPskSettings&);
    const char* Message;  // part of the message
  };
  const Case cases[] = {
      {"rate 3999", [](TPskSettings& s) { s.SampleRate = 3999.0; }, "from 4000 to 192000 Hz"},
      {"rate 192001", [](TPskSettings& s) { s.SampleRate = 192001.0; }, "from 4000 to 192000 Hz"},
      {"rect above Fs", [](TPskSettings& s) { s.SampleRate = 48000.0; s.SymbolRate = 48001.0; }, "at most 48000 baud"},
      {"rrc folds", [](TPskSettings& s) { s.Pulse = TGenPulse::RootRaisedCosine; s.SymbolRate = 6000.0; }, "at most 5925.925926 baud"},
      {"roll-off 0", [](TPskSettings& s) { s.Pulse = TGenPulse::RootRaisedCosine; s.Rolloff = 0.0; }, "above 0 and at most 1"},
      {"roll-off 1.5", [](TPskSettings& s) { s.Pulse = TGenPulse::RootRaisedCosine; s.Rolloff = 1.5; }, "above 0 and at most 1"},
      {"ppm", [](TPskSettings& s) { s.ClockOffsetPpm = 20000.0; }, "from -10000 to 10000 ppm"},
      {"timing 1", [](TPskSettings& s) { s.TimingOffset = 1.0; }, "below 1 symbol"},
      {"timing -0.1", [](TPskSettings& s) { s.TimingOffset = -0.1; }, "at least 0"},
      {"lead", [](TPskSettings& s) { s.LeadingSilence = -1.0; }, "silence must be from 0"},
      {"trail", [](TPskSettings& s) { s.TrailingSilence = NAN; }, "silence must be from 0"},
      {"length", [](TPskSettings& s) { s.SampleCount = std::int64_t{1} << 50; }, "at most 2^48 samples"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPskSettings s;
    c.Spoil(s);
    try {
      GeneratePskWave(s);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
  }
  TPskSettings iq;
  iq.Iq = true;
  EXPECT_THROW(GeneratePsk(iq), std::invalid_argument);
}

}  // namespace

// Given digits are sent as they are, repeated to fill the section; PSK31's
// pulse keeps the carrier steady between equal symbols and passes a change
// of phase through zero with a cosine envelope. Catches a pulse of the
// wrong width, a missing scale, and the digits taken from the random stream.
TEST(PskWave, GivenDigitsWithPsk31Pulses) {
  TPskSettings s = Noiseless(TGenPulse::Psk31, 8000.0, 31.25, 0);
  s.Phases = 2;
  s.Iq = true;
  s.CarrierHz = 0.0;
  s.Digits = "0000111100";
  s.SampleCount = 12 * 256;  // 256 samples per symbol: twelve symbols, the digits and two again
  const TPskWave w = GeneratePskWave(s);
  EXPECT_EQ(w.Digits, "000011110000");
  const double peak = s.Amplitude * std::sqrt(4.0 / 3.0);  // unit energy per symbol
  const auto at = [&](double symbols) { return w.Complex[static_cast<std::size_t>(std::lround(symbols * 256))]; };
  for (const double k : {1.5, 2.0, 2.5, 5.5, 6.0, 6.5}) {  // inside runs of equal symbols: steady
    SCOPED_TRACE(k);
    EXPECT_NEAR(std::abs(at(k)), peak, 1e-3 * peak);
  }
  EXPECT_NEAR(std::real(at(2.5)), peak, 1e-3 * peak);
  EXPECT_NEAR(std::real(at(6.5)), -peak, 1e-3 * peak);
  EXPECT_NEAR(std::abs(at(4.0)), 0.0, 1e-3 * peak);  // the change between symbols 3 and 4
  // between the centres of symbols 3 and 4 the envelope is cos(pi (u - 3.5))
  EXPECT_NEAR(std::real(at(3.75)), peak * std::cos(pi / 4.0), 1e-3 * peak);
}
