#include "TDemodRun.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

#include "FloatText.h"
#include "TCarrierLoop.h"
#include "dsp/ReceiverDesign.h"
#include "dsp/TFrontEnd.h"
#include "dsp/TReceiverTail.h"
#include "dsp/uDSP.h"
#include "fourier/Fourier.h"

namespace {

constexpr TColor LampColour(bool lit) noexcept { return lit ? clRed : clGray; }

// One run: the receiver chain, the run's variables and the block loop.
//
// Speed: the two feed-forward stages, the band-pass FIR and the gain
// control, depend on nothing later in the chain, so their outputs are the
// same whenever they are computed: TFrontEnd works out the next block's
// while TReceiverTail runs the recursive rest (oscillator steered by the
// carrier loop, mixing, low-pass filters, envelope filter, square wave,
// clock) through the present block from strobe to strobe, a step of one
// next to each four samples of the other, with the rare strobe work out of
// line. The plain reference form runs every block per sample.
class TDemodRun {
 public:
  TDemodRun(TMainState& state, TRunHost& host, TRunDisplays* displays, TRunForm form) noexcept
      : State_(state), Host_(host), Displays_(displays), Form_(form) {}

  TRunResult Run(const TRunFields& fields) {
    SetUp(fields);
    std::int32_t blockPos = 0;
    // The bound is evaluated before every block with the current count: a
    // recording loaded during the message processing takes over from here.
    while (static_cast<std::int64_t>(blockPos) < AvailableCount() - Fourier::FFTSize) {
      const std::int32_t n = Fourier::FFTSize;
      if (Displays_ != nullptr) {
        const std::int32_t progress = Displays_->BlockDisplay(State_.Samples, blockPos, State_.SampleCount,
                                                              State_.CarrierFreq, State_.SampleRate);
        Watch_.Check();
        Host_.SetProgress(progress);
      }
      ProcessBlock(blockPos, n);
      Watch_.Check();
      ++Result_.Blocks;
      Host_.ProcessMessages();
      // The window system's own arithmetic during message processing is none
      // of the run's business.
      Watch_.Reset();
      if (Host_.StopRequested()) {
        // The window is closing: no result line and no lamp changes.
        Result_.Stopped = true;
        break;
      }
      if (Displays_ != nullptr) Displays_->ClearVector();
      blockPos += n;
    }
    if (!Result_.Stopped) {
      Host_.AppendResultLine(ResultText_);
      Host_.SetClockLamp(clGray);
      Host_.SetCarrierLamp(clGray);
    }
    Release();
    Result_.Strobes = static_cast<std::int64_t>(ResultText_.size());
    Result_.Text = std::move(ResultText_);
    return Result_;
  }

 private:
  void SetUp(const TRunFields& fields) {
    if (Displays_ != nullptr) Displays_->ClearVector();
    State_.CarrierFreq = StrToFloat(fields.Freq);
    State_.SymbolRate = StrToFloat(fields.Rate);
    const double carrierFreq = State_.CarrierFreq;
    const double symbolRate = State_.SymbolRate;
    const double sampleRate = static_cast<double>(State_.SampleRate);

    using namespace ReceiverDesign;
    Agc_.emplace(symbolRate, sampleRate, AgcLevel);
    Watch_.Check();
    CarrierGen_.emplace(carrierFreq, CarrierAmplitude, sampleRate);
    Watch_.Check();
    LpfI_.emplace(LowPassSections, symbolRate, sampleRate, LowPassQuality, LowPassGain);
    Watch_.Check();
    LpfQ_.emplace(LowPassSections, symbolRate, sampleRate, LowPassQuality, LowPassGain);
    Watch_.Check();

    const double band = StrToFloat(fields.Band);
    const double bandLo = (carrierFreq - band / 2) / sampleRate;
    const double bandHi = (carrierFreq + band / 2) / sampleRate;
    Watch_.Check();

    BandPass_.emplace(BandPassKind, bandLo, bandHi, BandPassTransitionPercent, BandPassTaps);
    Watch_.Check();
    ClockSync_.emplace(symbolRate, sampleRate, ClockIntegralGain, ClockProportionalGain);
    Watch_.Check();
    EnvFilter_.emplace(EnvelopeSections, symbolRate, EnvelopeWidthHz, sampleRate, EnvelopeGain);
    Watch_.Check();
    switch (fields.ModulIndex) {
      case 0: Decoder_.emplace(PSK2Points, 2); break;
      case 1: Decoder_.emplace(PSK4Points, 4); break;
      default: Decoder_.emplace(PSK8Points, 8); break;
    }
    Watch_.Check();

    if (Form_ == TRunForm::Fast) {
      Tail_.emplace(*CarrierGen_, *LpfI_, *LpfQ_, *EnvFilter_, *ClockSync_);
      Front_.emplace(*BandPass_, *Agc_);
    }
    Loop_.emplace(symbolRate, State_.SampleRate);
    CarrierLit_ = false;
    Host_.SetCarrierLamp(clGray);

    ResultText_.clear();
    ResultText_.reserve(ExpectedSymbols(symbolRate));
    PrevEnv_ = 0.0;
    Square_ = 1.0;
    Host_.ClearResult();
  }

  // The samples a block may read: the count, never beyond the array.
  std::int64_t AvailableCount() const noexcept {
    return std::min<std::int64_t>(State_.SampleCount, static_cast<std::int64_t>(State_.Samples.size()));
  }

  // Room for the digits of a run at the nominal symbol rate, with a margin
  // for a clock that runs fast; beyond that the text grows amortised.
  std::size_t ExpectedSymbols(double symbolRate) const noexcept {
    const std::int64_t count = AvailableCount();
    if (count <= 0 || State_.SampleRate <= 0 || !(symbolRate > 0.0) || symbolRate > State_.SampleRate) return 64;
    const double perSample = symbolRate / static_cast<double>(State_.SampleRate);  // in (0, 1]
    const double expected = perSample * static_cast<double>(count) * 1.1 + 64.0;
    return static_cast<std::size_t>(std::min(expected, static_cast<double>(count) + 64.0));
  }

  void ProcessBlock(std::int32_t blockPos, std::int32_t n) {
    const std::int16_t* samples = State_.Samples.data() + blockPos;
    if (Form_ == TRunForm::PlainReference) {
      ProcessBlockPlain(samples, blockPos, n);
      return;
    }
    // This block's feed-forward outputs: computed alongside the block before
    // when that saw these very samples coming, else now.
    TFrontEnd& front = *Front_;
    front.Take(samples, n);
    const double* I = front.I();
    const double* Q = front.Q();
    // Strictly sample by sample once a fault flag is up that the per-sample
    // order would report at the next check: one raised by the block's
    // feed-forward stages or by a strobe's own work.
    bool plain = Watch_.Faulted();
    // The next block's feed-forward stages go along with this block's tail,
    // when the block loop's bound, as it stands, has a next block.
    TFrontEnd* alongside = nullptr;
    if (!plain && static_cast<std::int64_t>(blockPos) + n < AvailableCount() - Fourier::FFTSize) {
      front.Begin(samples + n, n);
      alongside = &front;
    }
    TReceiverTail& tail = *Tail_;
    tail.BeginBlock(I, Q, n, Loop_->FreqCorr(), alongside);
    for (;;) {
      const std::int32_t k = plain ? tail.NextStrobePlain() : tail.NextStrobe();
      if (!plain && Watch_.Faulted()) {
        // The stretch since the last strobe, or the next block's stages
        // carried along, raised a fault, perhaps in a sample the per-sample
        // order would reach only after the next check: redo the stretch that
        // way, and the next block when its turn comes. The flags were clear
        // when the stretch began.
        tail.Rewind();
        front.Abandon();
        Watch_.Reset();
        plain = true;
        continue;
      }
      if (k < 0) break;
      Strobe(blockPos + k, tail.Mixed(), tail.ClockCorr());
      tail.SetFreqCorr(Loop_->FreqCorr());
      if (!plain && Watch_.Faulted()) {
        front.Abandon();
        plain = true;
      }
    }
    if (front.Open()) {
      // The rest of the next block's stages; their faults belong to that
      // block, whose turn will compute it again.
      front.Finish();
      if (Watch_.Faulted()) {
        front.Abandon();
        Watch_.Reset();
      }
    }
  }

  // The reference form of ProcessBlock (TRunForm::PlainReference).
  void ProcessBlockPlain(const std::int16_t* samples, std::int32_t blockPos, std::int32_t n) {
    if (X_.size() < static_cast<std::size_t>(n)) {
      X_.resize(n);
      Fir_.resize(n);
      I_.resize(n);
      Q_.resize(n);
    }
    double* x = X_.data();
    for (std::int32_t k = 0; k < n; ++k) x[k] = static_cast<double>(samples[k]);
    for (std::int32_t k = 0; k < n; ++k) {
      Fir_[k] = BandPass_->Filter(x[k]);
      Agc_->Process(Fir_[k], I_[k], Q_[k]);
    }
    double freqCorr = Loop_->FreqCorr();
    for (std::int32_t k = 0; k < n; ++k) {
      double oscOut1;
      double oscOut2;
      CarrierGen_->Next(freqCorr, oscOut1, oscOut2);
      TComplex mixed = CMul(MakeComplex(I_[k], Q_[k]), MakeComplex(oscOut1, -oscOut2));
      mixed.Re = LpfI_->Filter(mixed.Re);
      mixed.Im = LpfQ_->Filter(mixed.Im);
      const double env = EnvFilter_->Filter(std::sqrt(mixed.Re * mixed.Re + mixed.Im * mixed.Im));
      // Only an upward crossing through zero flips the wave; touching 0 is none.
      if (env > PrevEnv_ && env * PrevEnv_ < 0) Square_ = -Square_;
      PrevEnv_ = env;
      double clockCorr;
      if (ClockSync_->Step(Square_, clockCorr)) {
        Strobe(blockPos + k, mixed, clockCorr);
        freqCorr = Loop_->FreqCorr();
      }
    }
  }

  // A symbol instant: plot, decide, append, then the loop and the lamps.
  [[gnu::noinline]] void Strobe(std::int32_t samplePos, const TComplex& mixed, double clockCorr) {
    // A fault anywhere before this point ends the run here: no digit is ever
    // decided from a NaN.
    Watch_.Check();
    if (Displays_ != nullptr) Displays_->StrobePoint(mixed);
    double phaseErr;
    double ampErr;
    char symbol;
    Decoder_->Decode(mixed.Re, mixed.Im, phaseErr, ampErr, symbol);
    ResultText_ += symbol;
    // The check box is read at every strobe: the user may switch it between blocks.
    if (Host_.CarrierTrackingOn()) {
      CarrierLit_ = Loop_->UpdateCarrier(phaseErr);
      Host_.SetCarrierLamp(LampColour(CarrierLit_));
    }
    const bool clockLit = Loop_->UpdateClock(clockCorr);
    Host_.SetClockLamp(LampColour(clockLit));
    Result_.CarrierLitStrobes += CarrierLit_;
    Result_.ClockLitStrobes += clockLit;
    Host_.OnStrobe(TStrobeEvent{static_cast<std::int64_t>(ResultText_.size()) - 1, samplePos, symbol, mixed.Re,
                                mixed.Im, phaseErr, CarrierLit_, clockLit});
  }

  // The end of a run releases the chain in this order.
  void Release() noexcept {
    Front_.reset();
    Tail_.reset();
    EnvFilter_.reset();
    ClockSync_.reset();
    BandPass_.reset();
    LpfQ_.reset();
    LpfI_.reset();
    CarrierGen_.reset();
    Agc_.reset();
    Decoder_.reset();
  }

  TMainState& State_;
  TRunHost& Host_;
  TRunDisplays* Displays_;  // null: nothing is drawn and no spectrum is computed
  TRunForm Form_;           // how each block is processed
  TMathFaultWatch Watch_;   // floating-point faults of the whole run

  // The receiver chain, declared so that an error on the way releases it in
  // the same order as the end of a run (members go in reverse order).
  std::optional<TPSKDecoder> Decoder_;     // nearest of 2, 4 or 8 points
  std::optional<TAru> Agc_;                // analytic pair at magnitude 100
  std::optional<TGenSinCosUpr> CarrierGen_;  // local carrier, amplitude 100, steered by FreqCorr
  std::optional<TIirLPF> LpfI_;            // low-pass of the mixed in-phase channel
  std::optional<TIirLPF> LpfQ_;            // low-pass of the mixed quadrature channel
  std::optional<TFIRFilter> BandPass_;     // 30-tap receive filter around the carrier
  std::optional<TTaktSync> ClockSync_;     // symbol strobe from the square wave
  std::optional<TIIRFilter1> EnvFilter_;   // symbol-rate tone of the envelope, 20 Hz wide
  std::optional<TCarrierLoop> Loop_;       // carrier loop and lock tests
  std::optional<TReceiverTail> Tail_;      // the fast form's schedule of everything after the gain control
  std::optional<TFrontEnd> Front_;         // the fast form's band-pass and gain control, a block ahead

  std::string ResultText_;    // the decided digits, in order
  double PrevEnv_ = 0.0;      // plain form: envelope filter output of the previous sample
  double Square_ = 1.0;       // plain form: +1 or -1, flipped at each upward crossing of the envelope tone
  bool CarrierLit_ = false;   // carrier lamp as last set
  TRunResult Result_;
  // The plain form's per-block buffers, sized at its first block: the samples
  // as doubles, the band-pass output and the gain control's in-phase and
  // quadrature outputs.
  std::vector<double> X_, Fir_, I_, Q_;
};

}  // namespace

TRunResult RunDemodulation(TMainState& state, const TRunFields& fields, TRunHost& host,
                           TRunDisplays* displays, TRunForm form) {
  if (fields.ModulIndex < 0 || fields.ModulIndex > 2)
    throw std::invalid_argument("modulation index must be 0 (two phases), 1 (four) or 2 (eight), got " +
                                std::to_string(fields.ModulIndex));
  // The block length is the program's to set (1024 at start-up); without it
  // the block loop would never advance.
  if (Fourier::FFTSize < 1) throw std::logic_error("the block length Fourier::FFTSize has not been set");
  TDemodRun run(state, host, displays, form);
  return run.Run(fields);
}
