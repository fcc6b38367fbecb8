#include "coherent/demodulate/TrackSmoother.h"
#include "base/Pi.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace coherent {

namespace {

// A phase drawn at random has variance pi^2/3; a measurement this vague or
// worse would only stir the track.
constexpr double kUselessVariance = std::numbers::pi * std::numbers::pi / 4.0;

// Symmetric 2x2 covariance of (phase, rate).
struct TCov {
  double pp = 0.0, pr = 0.0, rr = 0.0;
};

// floor, not round: the compiler inlines it, round was a library call.
double Wrap(double a) { return a - kTwoPi * std::floor(a * (1.0 / kTwoPi) + 0.5); }

// One step of the model: x <- F x, P <- F P F' + Q with F = [1 1; 0 1].
void Predict(double& p, double& r, TCov& c, const TTrackNoise& q) {
  p += r;
  const TCov f{c.pp + 2.0 * c.pr + c.rr, c.pr + c.rr, c.rr};
  c = {f.pp + q.Phase, f.pr, f.rr + q.Rate};
}

// Whether a step's measurement carries information.
bool Informative(const TTrackStep& s) {
  return std::isfinite(s.Variance) && s.Variance < kUselessVariance && std::isfinite(s.Measured);
}

// The forward (Kalman) pass, one step at a time.
class TForward {
 public:
  explicit TForward(const TTrackNoise& noise)
      : R(noise.InitialRate), C{kInitialPhaseVariance, 0.0, noise.InitialRateVariance}, Noise_(noise) {}

  // The next step (b > 0: predicted from the last one first).
  void Step(const TTrackStep& s, bool informative, bool first) {
    if (!first) Predict(P, R, C, Noise_);
    if (!informative) return;
    const double rVar = std::max(s.Variance, 1e-12);
    if (!Started_) {
      P = s.Measured;  // the first look fixes the turn: no prior to weigh against
      C.pp = rVar, C.pr = 0.0;
      Started_ = true;
      return;
    }
    const double innovation = Wrap(s.Measured - P);
    const double total = C.pp + rVar;
    // One division, three products: with several levels side by side the
    // divisions set the pace.
    const double perTotal = 1.0 / total;
    LogLikelihood_ -= 0.5 * innovation * innovation * perTotal;
    // The sum of log(2 pi total) as the log of a product, moved into the
    // sum whenever it strays far from 1 (long before it could leave the
    // range of a double): a logarithm per step was nearly half the pass.
    Product_ *= kTwoPi * total;
    if (!(Product_ > 1e-100 && Product_ < 1e100)) TakeOut();
    const double kp = C.pp * perTotal, kr = C.pr * perTotal;
    P += kp * innovation;
    R += kr * innovation;
    C = {C.pp - kp * C.pp, C.pr - kp * C.pr, C.rr - kr * C.pr};
  }
  double LogLikelihood() {
    TakeOut();
    return LogLikelihood_;
  }

  double P = 0.0, R = 0.0;  // the updated phase and rate
  TCov C;                   // and their covariance

 private:
  // Until the first measurement the phase is anywhere on the circle.
  static constexpr double kInitialPhaseVariance = kTwoPi * kTwoPi / 12.0;
  void TakeOut() {
    LogLikelihood_ -= 0.5 * std::log(Product_);
    Product_ = 1.0;
  }

  TTrackNoise Noise_;
  bool Started_ = false;
  double LogLikelihood_ = 0.0;
  double Product_ = 1.0;
};

}  // namespace

std::vector<double> TrackLikelihoods(const std::vector<TTrackStep>& steps, std::span<const TTrackNoise> noises) {
  // All levels side by side: their passes are independent, so the
  // processor runs them at once (each alone waits on its own divisions).
  std::vector<TForward> levels(noises.begin(), noises.end());
  for (std::size_t b = 0; b < steps.size(); ++b) {
    const bool informative = Informative(steps[b]);
    for (TForward& level : levels) level.Step(steps[b], informative, b == 0);
  }
  std::vector<double> out;
  for (TForward& level : levels) out.push_back(level.LogLikelihood());
  return out;
}

TTrack SmoothTrack(const std::vector<TTrackStep>& steps, const TTrackNoise& noise) {
  const std::size_t n = steps.size();
  TTrack track;
  track.States.resize(n);
  std::vector<TTrackState>& out = track.States;
  if (n == 0) return track;

  // Forward: the updated state of every step, its phase and rate held in
  // the output until the backward pass replaces them. The predicted state
  // of step b + 1 is the updated one of step b carried one step on, so it
  // is computed again there rather than stored.
  std::vector<TCov> filtC(n);
  TForward forward(noise);
  for (std::size_t b = 0; b < n; ++b) {
    out[b].Measured = Informative(steps[b]);
    forward.Step(steps[b], out[b].Measured, b == 0);
    out[b].Phase = forward.P, out[b].Rate = forward.R;
    filtC[b] = forward.C;
  }
  track.LogLikelihood = forward.LogLikelihood();

  // Backward (Rauch-Tung-Striebel): x_s[b] = x_f[b] + G (x_s[b+1] - x_pred[b+1]),
  // G = P_f[b] F' P_pred[b+1]^-1.
  double sp = out[n - 1].Phase, sr = out[n - 1].Rate;
  TCov sc = filtC[n - 1];
  out[n - 1].Variance = sc.pp;
  for (std::size_t b = n - 1; b-- > 0;) {
    const TCov& f = filtC[b];
    const double fp = out[b].Phase, fr = out[b].Rate;
    double predP = fp, predR = fr;
    TCov q = f;
    Predict(predP, predR, q, noise);
    // P_f F' = [pp+pr  pr; pr+rr  rr]
    const double a11 = f.pp + f.pr, a12 = f.pr, a21 = f.pr + f.rr, a22 = f.rr;
    const double det = q.pp * q.rr - q.pr * q.pr;
    const double perDet = 1.0 / det;
    const double i11 = q.rr * perDet, i12 = -q.pr * perDet, i22 = q.pp * perDet;
    const double g11 = a11 * i11 + a12 * i12, g12 = a11 * i12 + a12 * i22;
    const double g21 = a21 * i11 + a22 * i12, g22 = a21 * i12 + a22 * i22;
    const double dp = sp - predP, dr = sr - predR;
    sp = fp + g11 * dp + g12 * dr;
    sr = fr + g21 * dp + g22 * dr;
    // P_s = P_f + G (P_s[b+1] - P_pred[b+1]) G'
    const double e11 = sc.pp - q.pp, e12 = sc.pr - q.pr, e22 = sc.rr - q.rr;
    const double h11 = g11 * e11 + g12 * e12, h12 = g11 * e12 + g12 * e22;
    const double h21 = g21 * e11 + g22 * e12, h22 = g21 * e12 + g22 * e22;
    sc = {f.pp + h11 * g11 + h12 * g12, f.pr + h11 * g21 + h12 * g22, f.rr + h21 * g21 + h22 * g22};
    out[b].Phase = sp, out[b].Rate = sr, out[b].Variance = sc.pp;
  }
  for (std::size_t b = 0; b < n; ++b)
    if (out[b].Measured) out[b].Residual = Wrap(steps[b].Measured - out[b].Phase);
  return track;
}

}  // namespace coherent
