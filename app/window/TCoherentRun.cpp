#include "TCoherentRun.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "AwaitJob.h"
#include "EstimateText.h"
#include "TBackgroundJob.h"
#include "fourier/Fourier.h"
#include "pictures/ConstellationPicture.h"

namespace {

constexpr TColor LampColour(bool lit) noexcept { return lit ? clRed : clGray; }

class TCoherentRun {
 public:
  TCoherentRun(const coherent::TRecording& recording, TRunHost& host, TRunDisplays& displays)
      : Recording_(recording),
        Host_(host),
        Displays_(displays),
        Blocks_(DisplayBlocks(static_cast<std::int64_t>(recording.Size()))),
        Rate_(static_cast<std::int32_t>(std::lround(recording.SampleRate))),
        Block_(static_cast<std::size_t>(Fourier::FFTSize)),
        IqBlock_(recording.Complex ? static_cast<std::size_t>(Fourier::FFTSize) : 0) {}

  TCoherentRunOutcome Run(const coherent::THints& hints) {
    Displays_.ClearVector();
    Host_.SetCarrierLamp(clGray);
    Host_.SetClockLamp(clGray);
    Host_.ClearResult();
    Host_.SetProgress(0);
    TCoherentRunOutcome out;
    if (!Work(hints, out) || !out.Result.Estimate.Found) return out;
    Host_.SetProgress(100);
    if (!Show(out.Result)) {
      out.Stopped = true;
      return out;
    }
    // Every decided point of the run, as a density, stays in the vector diagram.
    Displays_.ClearVector();
    std::vector<std::complex<float>> points;
    points.reserve(out.Result.Symbols.size());
    for (const coherent::TSymbol& s : out.Result.Symbols) points.emplace_back(s.I, s.Q);
    DrawPointDensity(Displays_.VectorImage(), points, PointRadius);
    // A recording of several transmissions: a line for each, then their
    // digits on one line, a space between transmissions.
    const auto& bursts = out.Result.Bursts;
    if (bursts.size() > 1)
      for (std::size_t b = 0; b < bursts.size(); ++b) Host_.AppendResultLine(BurstLine(bursts[b], static_cast<int>(b + 1)));
    Host_.AppendResultLine(coherent::DigitsLine(out.Result));
    Host_.SetClockLamp(clGray);
    Host_.SetCarrierLamp(clGray);
    return out;
  }

 private:
  // The working stage; false when stopped.
  bool Work(const coherent::THints& hints, TCoherentRunOutcome& out) {
    coherent::TDemodOptions options;
    options.KeepSymbols = true;
    options.KeepEye = true;
    TBackgroundJob job([this, &hints, &options, &out](const TBackgroundJob::TReport& report) {
      out.Result = coherent::Receive(Recording_, hints, options, report);
    });
    const double nominal = hints.CarrierHz.value_or(0.0);
    out.Stopped = AwaitJob(job, Host_, [this, nominal](double progress) {
      if (Blocks_ > 0) {
        const auto block = std::min(Blocks_ - 1, static_cast<std::int64_t>(progress * static_cast<double>(Blocks_)));
        ShowSpectrum(block, nominal);
      }
      Host_.SetProgress(static_cast<int>(std::lround(progress * 100.0)));
    });
    return !out.Stopped;
  }

  // The showing stage; false when stopped.
  bool Show(const coherent::TCoherentResult& result) {
    const int frames = static_cast<int>(std::min<std::int64_t>(Blocks_, ReplayFrames));
    const std::vector<coherent::TSymbol>& symbols = result.Symbols;
    auto next = std::chrono::steady_clock::now();
    for (int k = 0; k < frames; ++k) {
      std::this_thread::sleep_until(next);
      next = std::chrono::steady_clock::now() + FramePeriod;
      // Spread from the first block to the last, which stays on screen.
      const std::int64_t block = frames == 1 ? Blocks_ - 1 : k * (Blocks_ - 1) / (frames - 1);
      Displays_.ClearVector();
      ShowSpectrum(block, result.Estimate.Params.CarrierHz);
      const std::int64_t first = block * Fourier::FFTSize;
      const auto byPosition = [](const coherent::TSymbol& s, std::int64_t pos) { return s.SamplePos < pos; };
      auto s = std::lower_bound(symbols.begin(), symbols.end(), first, byPosition);
      const auto end = std::lower_bound(s, symbols.end(), first + Fourier::FFTSize, byPosition);
      for (auto it = s; it != end; ++it)
        Displays_.StrobePoint(TComplex{it->I * PointRadius * VectorScale, it->Q * PointRadius * VectorScale});
      if (s != end) {
        Host_.SetCarrierLamp(LampColour(end[-1].CarrierLocked));
        Host_.SetClockLamp(LampColour(end[-1].ClockLocked));
      }
      Host_.ProcessMessages();
      if (Host_.StopRequested()) return false;
    }
    return true;
  }

  // A real recording's spectrum from 0 to fs/2, as the classic run shows
  // it (a carrier found below 0 Hz is its mirror); complex baseband's from
  // -fs/2 to +fs/2 with the marker at the signed carrier.
  void ShowSpectrum(std::int64_t block, double carrierHz) {
    if (Recording_.Complex) {
      const auto first = static_cast<std::size_t>(block * Fourier::FFTSize);
      for (std::size_t i = 0; i < IqBlock_.size(); ++i) {
        const coherent::TSample z = Recording_.Iq[first + i];
        IqBlock_[i] = TComplex{SpectrumLevel(z.real()), SpectrumLevel(z.imag())};
      }
      Displays_.IqBlockDisplay(IqBlock_, carrierHz, Recording_.SampleRate);
      return;
    }
    BlockSamples(Recording_, block * Fourier::FFTSize, Block_);
    Displays_.BlockDisplay(Block_, 0, Fourier::FFTSize, std::abs(carrierHz), Rate_);
  }

  const coherent::TRecording& Recording_;
  TRunHost& Host_;
  TRunDisplays& Displays_;
  const std::int64_t Blocks_;        // blocks of the recording the displays show
  const std::int32_t Rate_;          // Hz, rounded, for the carrier marker
  std::vector<std::int16_t> Block_;  // one block in the spectrum's form
  std::vector<TComplex> IqBlock_;    // ... of complex baseband
};

}  // namespace

std::int64_t DisplayBlocks(std::int64_t sampleCount) noexcept {
  const std::int64_t n = Fourier::FFTSize;
  return sampleCount > n ? (sampleCount - n + n - 1) / n : 0;
}

float SpectrumLevel(float x) noexcept {
  constexpr float kLow = std::numeric_limits<std::int16_t>::min();
  constexpr float kHigh = std::numeric_limits<std::int16_t>::max();
  // The receiver refuses a recording with a sample that is no number; the
  // spectrum may show one before it has said so.
  return std::isnan(x) ? 0.0f : std::clamp(x * 32768.0f, kLow, kHigh);
}

void BlockSamples(const coherent::TRecording& recording, std::int64_t first, std::span<std::int16_t> block) noexcept {
  const auto at = static_cast<std::size_t>(first);
  for (std::size_t i = 0; i < block.size(); ++i) {
    const float x = recording.Complex ? recording.Iq[at + i].real() : recording.Real[at + i];
    block[i] = static_cast<std::int16_t>(std::nearbyint(SpectrumLevel(x)));
  }
}

TCoherentRunOutcome RunCoherent(const coherent::TRecording& recording, const coherent::THints& hints,
                                TRunHost& host, TRunDisplays& displays) {
  TCoherentRun run(recording, host, displays);
  return run.Run(hints);
}
