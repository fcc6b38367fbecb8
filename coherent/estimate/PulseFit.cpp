/*
 * Fits a pulse spectrum plus a noise floor to a measured power spectrum and picks the shape and
 * roll-off that match best. FilterGains has to run first on the same spectrum, since its gains are
 * looked up by bin number and scale both parts of the model. FitPulse then builds one TFitter,
 * whose kernel and bin list serve all candidates, so that their errors are comparable. Depending
 * on what the caller fixed, it fits a single candidate or compares several and turns the gap
 * between errors into a confidence.
 */
#include "coherent/estimate/PulseFit.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace coherent {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kKernelSteps = 4;           // kernel points per bin
constexpr int kKernelReach = 3;           // bins either side (Hann's lobe is 2)
constexpr double kMinNoiseGain = 1e-2;    // bins deeper in the stop band are left out
constexpr double kAlphaStep = 0.05;       // roll-off grid
constexpr double kMinAlpha = 0.02;

// Normalised pulse spectra, peak 1, integral Rs.
double RaisedCosine(double f, double rs, double alpha) {
  const double x = std::abs(f) / rs;
  const double inner = (1.0 - alpha) / 2.0, outer = (1.0 + alpha) / 2.0;
  // These two tests also cover alpha 0, where inner and outer are both 0.5 and the division by
  // alpha below is never reached. With alpha 0.35 the slope runs from 0.325 to 0.675 and passes
  // 0.5 at half the symbol rate.
  if (x <= inner) return 1.0;
  if (x >= outer) return 0.0;
  return 0.5 * (1.0 + std::cos(kPi / alpha * (x - inner)));
}

double SincSquared(double f, double rs) {
  const double x = kPi * f / rs;
  // Avoids 0 / 0 at the centre; the limit there is 1.
  if (std::abs(x) < 1e-9) return 1.0;
  const double s = std::sin(x) / x;
  return s * s;
}

// The Hann window's power kernel at kKernelSteps points per bin, summing to 1.
std::vector<double> HannKernel() {
  const int n = 256;
  std::vector<double> k;
  double sum = 0.0;
  // 25 points from -3 to +3 bins in quarter-bin steps; Fit relies on this order when it turns an
  // index back into a frequency offset.
  for (int j = -kKernelReach * kKernelSteps; j <= kKernelReach * kKernelSteps; ++j) {
    const double delta = static_cast<double>(j) / kKernelSteps;
    std::complex<double> w(0.0, 0.0);
    for (int i = 0; i < n; ++i) {
      const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * i / n);
      w += hann * std::polar(1.0, -2.0 * kPi * delta * i / n);
    }
    k.push_back(std::norm(w));
    sum += k.back();
  }
  // With unit sum the smearing leaves a flat spectrum at its level, so a and b remain densities.
  for (double& v : k) v /= sum;
  return k;
}

struct TCandidate {
  TPulse Pulse;
  double Alpha;
  double A = 0.0, B = 0.0;
  // Stays infinite when Fit has too few bins to work with.
  double Error = std::numeric_limits<double>::infinity();  // mean squared relative error
};

// Holds references to the spectrum and the gains, which must outlive it. The gains need an entry
// for each spectrum bin.
class TFitter {
 public:
  TFitter(const TPowerSpectrum& s, const TFilterGains& g, double centre, double rs)
      : S_(s), G_(g), Centre_(centre), Rs_(rs), Kernel_(HannKernel()) {
    // Errors are taken relative to the model, whose floor almost vanishes where the filter lets
    // little noise through; such bins would weigh as much as the useful ones.
    for (std::size_t k = 0; k < s.Density.size(); ++k)
      if (g.Noise[k] >= kMinNoiseGain) Bins_.push_back(k);
  }

  TCandidate Fit(TPulse pulse, double alpha) const {
    TCandidate c{pulse, alpha};
    if (Bins_.size() < 8) return c;
    std::vector<double> shape(Bins_.size());
    for (std::size_t i = 0; i < Bins_.size(); ++i) {
      const double f = S_.FrequencyOf(static_cast<double>(Bins_[i])) - Centre_;
      double v = 0.0;
      for (std::size_t j = 0; j < Kernel_.size(); ++j) {
        // Index 0 is -3 bins, 12 is the bin itself and 24 is +3 bins.
        const double df = (static_cast<double>(j) / kKernelSteps - kKernelReach) * S_.BinHz;
        v += Kernel_[j] * (pulse == TPulse::Rect ? SincSquared(f + df, Rs_) : RaisedCosine(f + df, Rs_, alpha));
      }
      shape[i] = v * G_.Signal[Bins_[i]];
    }
    // Weighted least squares for a and b, first weighted by the data, then by the model.
    for (int pass = 0; pass < 2; ++pass) {
      double saa = 0.0, sab = 0.0, sbb = 0.0, say = 0.0, sby = 0.0;
      for (std::size_t i = 0; i < Bins_.size(); ++i) {
        const double y = S_.Density[Bins_[i]];
        const double n = G_.Noise[Bins_[i]];
        // Weighting by the data favours bins that happened to come out low and pulls the fit down;
        // the second pass weights by the first pass's model, which is smoother.
        const double m = pass == 0 ? y : c.A * shape[i] + c.B * n;
        const double w = 1.0 / std::max(m * m, 1e-300);
        saa += w * shape[i] * shape[i];
        sab += w * shape[i] * n;
        sbb += w * n * n;
        say += w * shape[i] * y;
        sby += w * n * y;
      }
      // Normal equations solved by Cramer's rule. A zero determinant means the two parts can't be
      // told apart in these bins; a and b then become 0 and the branch below decides.
      const double det = saa * sbb - sab * sab;
      double a = det > 0.0 ? (say * sbb - sby * sab) / det : 0.0;
      double b = det > 0.0 ? (sby * saa - say * sab) / det : 0.0;
      // Neither density may be negative. Without a positive floor the signal is fitted alone and b
      // is set to a tiny positive value, so that a / b stays finite. With a negative signal, or a
      // shape that is zero in the bins used, the floor is fitted alone.
      if (a < 0.0 || b <= 0.0) {  // one of them pinned: fit the other alone
        if (b <= 0.0 && saa > 0.0) {
          a = say / saa;
          b = 1e-12 * std::max(a, 1e-300);
        } else {
          a = 0.0;
          b = sbb > 0.0 ? sby / sbb : 0.0;
        }
      }
      c.A = a;
      c.B = b;
    }
    double error = 0.0;
    for (std::size_t i = 0; i < Bins_.size(); ++i) {
      const double m = std::max(c.A * shape[i] + c.B * G_.Noise[Bins_[i]], 1e-300);
      const double r = (S_.Density[Bins_[i]] - m) / m;
      error += r * r;
    }
    c.Error = error / static_cast<double>(Bins_.size());
    return c;
  }

  std::size_t Bins() const noexcept { return Bins_.size(); }

 private:
  const TPowerSpectrum& S_;
  const TFilterGains& G_;
  double Centre_;               // carrier, baseband Hz
  double Rs_;                   // symbol rate, Hz
  std::vector<double> Kernel_;  // Hann power kernel
  std::vector<std::size_t> Bins_;  // bins used
};

// The best roll-off: a grid, then a parabola through the best point and its neighbours.
TCandidate BestRaisedCosine(const TFitter& fitter) {
  std::vector<TCandidate> grid;
  // Roll-offs 0.05 to 1.00; the small slack keeps rounding from dropping the last one.
  for (int i = 1; i * kAlphaStep <= 1.0 + 1e-9; ++i) grid.push_back(fitter.Fit(TPulse::RootRaisedCosine, i * kAlphaStep));
  std::size_t best = 0;
  for (std::size_t i = 1; i < grid.size(); ++i)
    if (grid[i].Error < grid[best].Error) best = i;
  // At either end of the grid a neighbour is missing, so no parabola can be drawn.
  if (best == 0 || best + 1 == grid.size()) return grid[best];
  const double l = grid[best - 1].Error, c = grid[best].Error, r = grid[best + 1].Error;
  const double denominator = l - 2.0 * c + r;
  if (!(denominator > 0.0)) return grid[best];
  // Vertex of the parabola in grid steps: errors 3, 1, 2 give 0.5 * (3 - 2) / 3 = 0.17, moving a
  // best roll-off of 0.35 to about 0.358.
  const double shift = std::clamp(0.5 * (l - r) / denominator, -0.5, 0.5);
  const double alpha = std::clamp(grid[best].Alpha + shift * kAlphaStep, kMinAlpha, 1.0);
  const TCandidate refined = fitter.Fit(TPulse::RootRaisedCosine, alpha);
  // The error curve is not exactly a parabola, so the refined point must prove itself against the
  // grid point.
  return refined.Error < grid[best].Error ? refined : grid[best];
}

// How much better the winner fits: the loser's extra error over all bins, in
// units of the winner's error per bin (about one per bin when the winner is right).
double DecisionConfidence(const TCandidate& winner, const TCandidate& loser, std::size_t bins) {
  if (!(winner.Error > 0.0)) return 1.0;
  // With 200 bins and errors 0.010 and 0.011 the margin is 20 and the confidence 1 - exp(-2),
  // about 0.86. A loser that fits better gives a negative margin, clamped to 0.
  const double margin = static_cast<double>(bins) * (loser.Error - winner.Error) / winner.Error;
  return std::clamp(1.0 - std::exp(-margin / 10.0), 0.0, 1.0);
}

}  // namespace

TFilterGains FilterGains(const TPowerSpectrum& spectrum, const std::vector<float>& lowPass, double inputRate,
                         double basebandRate) {
  const std::size_t c = lowPass.size() / 2;
  auto gain = [&](double f) {
    // H(f) = h[c] + 2 sum_{i>c} h[i] cos(2 pi f (i - c) / Fs) for the symmetric taps
    double h = lowPass[c];
    for (std::size_t i = c + 1; i < lowPass.size(); ++i)
      h += 2.0 * lowPass[i] * std::cos(2.0 * kPi * f * static_cast<double>(i - c) / inputRate);
    return h * h;
  };
  TFilterGains g;
  // Enough folds to cover the input band; the test below drops those beyond it. For rates 48000
  // and 12000 folds is 3, and a bin at 1000 Hz collects -23000, -11000, 1000 and 13000.
  const int folds = static_cast<int>(std::ceil(inputRate / basebandRate / 2.0)) + 1;
  for (std::size_t k = 0; k < spectrum.Density.size(); ++k) {
    const double f = spectrum.FrequencyOf(static_cast<double>(k));
    g.Signal.push_back(gain(f));
    double noise = 0.0;
    for (int j = -folds; j <= folds; ++j) {
      const double fj = f + j * basebandRate;
      if (std::abs(fj) <= inputRate / 2.0) noise += gain(fj);
    }
    g.Noise.push_back(noise);
  }
  return g;
}

TPulseFit FitPulse(const TPowerSpectrum& spectrum, const TFilterGains& gains, double centreHz, double symbolRate,
                   std::optional<TPulse> pulse, std::optional<double> rolloff) {
  const TFitter fitter(spectrum, gains, centreHz, symbolRate);
  TCandidate best;
  double confidence = 1.0;
  if (pulse == TPulse::Rect) {
    best = fitter.Fit(TPulse::Rect, 0.0);
  } else if (pulse == TPulse::RootRaisedCosine && rolloff) {
    best = fitter.Fit(TPulse::RootRaisedCosine, *rolloff);
  } else {
    const TCandidate raised = rolloff ? fitter.Fit(TPulse::RootRaisedCosine, *rolloff) : BestRaisedCosine(fitter);
    if (pulse) {
      best = raised;  // the roll-off was the open question
      // There is no rival shape here, so the rival is the same pulse with a roll-off 0.1 higher: a
      // small gap means the spectrum says little about the roll-off.
      const TCandidate other = fitter.Fit(TPulse::RootRaisedCosine, std::clamp(raised.Alpha + 0.1, 0.0, 1.0));
      confidence = DecisionConfidence(raised, other, fitter.Bins());
    } else {
      const TCandidate rect = fitter.Fit(TPulse::Rect, 0.0);
      best = rect.Error < raised.Error ? rect : raised;
      confidence = DecisionConfidence(best, rect.Error < raised.Error ? raised : rect, fitter.Bins());
    }
  }
  TPulseFit fit;
  fit.Pulse = best.Pulse;
  fit.Rolloff = best.Pulse == TPulse::Rect ? 0.0 : best.Alpha;
  fit.SignalDensity = best.A;
  fit.FloorDensity = best.B;
  fit.Confidence = confidence;
  return fit;
}

}  // namespace coherent
