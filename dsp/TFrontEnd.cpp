/*
 * Runs band-pass, Hilbert transformer and gain over a block that can be prepared ahead of its use.
 * Begin loads a block, Finish completes whatever stages remain, and Take accepts the result only
 * if the samples match, or else computes it afresh. Two output buffers alternate, so the last
 * taken result stays in place while the next is filled. The smoother's state is saved at Begin so
 * that Abandon can put it back.
 */
#include "TFrontEnd.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "FirKernel.h"
#include "TFrontEndStep.h"

TFrontEnd::TFrontEnd(const TFIRFilter& bandPass, const TAru& agc)
    : Alpha_(agc.Smoother().Alpha()),
      Decay_(agc.Smoother().Decay()),
      Level_(agc.Level()),
      Last_(agc.Smoother().Last()),
      SavedLast_(Last_),
      XLine_(kFirHist, 0.0),
      FirLine_(kHilbertHist, 0.0) {
  if (bandPass.Count() != kFirTaps)
    throw std::invalid_argument("TFrontEnd: needs the receiver's band-pass filter of " + std::to_string(kFirTaps) +
                                " taps, got " + std::to_string(bandPass.Count()));
  static_assert(sizeof HilbertTable / sizeof HilbertTable[0] == kHilbertTaps);
  for (std::int32_t k = 0; k < kFirTaps; ++k) {
    FirTaps_[k] = bandPass.Taps()[static_cast<std::size_t>(k)];
    for (double& lane : FirTaps4_[k]) lane = FirTaps_[k];
  }
  for (std::int32_t k = 0; k < kHilbertTaps; ++k)
    for (double& lane : HilbertTaps4_[k]) lane = HilbertTable[k];
  // Output i of a stretch starting at line: band-pass term 0 reads the newest
  // sample, line[29 + i], term k >= 1 reads line[k - 1 + i]; Hilbert term k
  // reads line[34 - k + i].
  FirOffsets_[0] = kFirHist;
  for (std::int32_t k = 1; k < kFirTaps; ++k) FirOffsets_[k] = k - 1;
  for (std::int32_t k = 0; k < kHilbertTaps; ++k) HilbertOffsets_[k] = kHilbertHist - k;
  bandPass.CopyHistory(XLine_.data(), kFirHist);
  agc.Hilbert().CopyHistory(FirLine_.data(), kHilbertHist);
}

void TFrontEnd::Begin(const std::int16_t* x, std::int32_t n) {
  // After a Take this returns at once and leaves N_ as it was, which the moves below need.
  Abandon();
  if (Taken_) {
    // The taken block's last samples are the history of the one after it.
    std::memmove(XLine_.data(), XLine_.data() + N_, sizeof(double) * kFirHist);
    // Source and destination overlap when the block is shorter than the history, hence memmove.
    std::memmove(FirLine_.data(), FirLine_.data() + N_, sizeof(double) * kHilbertHist);
    Taken_ = false;
  }
  N_ = n < 0 ? 0 : n;
  const std::size_t size = static_cast<std::size_t>(N_);
  // The size of RawQ_ stands for all three arrays, which only grow. Resizing keeps the history at
  // the front of the two lines.
  if (RawQ_.size() < size) {
    XLine_.resize(kFirHist + size);
    FirLine_.resize(kHilbertHist + size);
    RawQ_.resize(size);
  }
  Input_.assign(x, x + size);
  double* line = XLine_.data() + kFirHist;
  for (std::size_t t = 0; t < size; ++t) line[t] = static_cast<double>(x[t]);
  Fill_ = 1 - Shown_;
  if (Out_[Fill_].I.size() < size) {
    Out_[Fill_].I.resize(size);
    Out_[Fill_].Q.resize(size);
  }
  FirAt_ = HilbertAt_ = GainAt_ = 0;
  SavedLast_ = Last_;
  Open_ = true;
}

void TFrontEnd::Take(const std::int16_t* x, std::int32_t n) {
  const std::int32_t size = n < 0 ? 0 : n;
  // A block begun but not finished does not count as ready and is computed again from its start.
  const bool ready = Done_ && size == N_ &&
                     (size == 0 || std::memcmp(x, Input_.data(), sizeof(std::int16_t) * static_cast<std::size_t>(size)) == 0);
  if (!ready) {
    Begin(x, n);
    Finish();
  }
  // Clearing Done_ commits the smoother's state: an Abandon right after this no longer winds it
  // back.
  Done_ = false;
  Taken_ = true;
  Shown_ = Fill_;
}

void TFrontEnd::Finish() noexcept {
  if (!Open_) return;
  // Each stage resumes at its own position and needs the stage before it complete up to N_.
  FirKernel::Sum(XLine_.data() + FirAt_, FirOffsets_, FirTaps_, kFirTaps, FirLine_.data() + kHilbertHist + FirAt_,
                 N_ - FirAt_);
  FirAt_ = N_;
  FirKernel::Sum(FirLine_.data() + HilbertAt_, HilbertOffsets_, HilbertTable, kHilbertTaps,
                 RawQ_.data() + HilbertAt_, N_ - HilbertAt_);
  HilbertAt_ = N_;
  for (; GainAt_ + 4 <= N_; GainAt_ += 4) GainQuad(GainAt_);
  for (; GainAt_ < N_; ++GainAt_) GainOne(GainAt_);
  Open_ = false;
  Done_ = true;
}

void TFrontEnd::GainOne(std::int32_t t) noexcept {
  // The direct part is read half the Hilbert length back, in step with the transformer's centre
  // tap.
  const double a = FirLine_[static_cast<std::size_t>(kHilbertHist + t - kHilbertTaps / 2)];
  const double b = RawQ_[static_cast<std::size_t>(t)];
  double m = std::sqrt(a * a + b * b);
  // The state keeps the unfloored value; the 0.1 floor applies to the gain alone.
  Last_ = m * Alpha_ + Last_ * Decay_;
  m = Last_;
  if (m < 0.1) m = 0.1;
  const double g = Level_ / m;
  TPair& out = Out_[Fill_];
  out.I[static_cast<std::size_t>(t)] = a * g;
  out.Q[static_cast<std::size_t>(t)] = b * g;
}

void TFrontEnd::Abandon() noexcept {
  if (!Open_ && !Done_) return;
  // The history at the front of the lines is untouched: only Begin moves it.
  Last_ = SavedLast_;
  N_ = FirAt_ = HilbertAt_ = GainAt_ = 0;
  Open_ = false;
  Done_ = false;
}
