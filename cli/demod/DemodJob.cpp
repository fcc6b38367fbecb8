#include "DemodJob.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>

#include "RefusalHint.h"
#include "TCliHost.h"
#include "TSymbolCsv.h"
#include "app/FloatText.h"
#include "app/RecordingLoader.h"
#include "audio/EAudioError.h"
#include "audio/ToClassic.h"
#include "dsp/EMathError.h"
#include "fourier/Fourier.h"

int PhasesOf(int modulIndex) noexcept { return 2 << modulIndex; }

int ModulIndexOf(int phases) {
  switch (phases) {
    case 2: return 0;
    case 4: return 1;
    case 8: return 2;
    default: throw std::invalid_argument("phases must be 2, 4 or 8");
  }
}

std::string ReadDigitFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int code = errno;
    throw EInOutError("cannot read '" + path + "': " + std::strerror(code), code);
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
    text.pop_back();
  return text;
}

namespace {

// Blocks the run will process: those starting below SampleCount - FFTSize.
std::int32_t BlocksOf(std::int32_t sampleCount) {
  const std::int32_t n = Fourier::FFTSize;
  return sampleCount > n ? (sampleCount - n + n - 1) / n : 0;
}

void Fail(TDemodOutcome& out, int status, std::string message) {
  out.Status = status;
  out.Message = std::move(message);
}

// The load handler's state changes for a recording read by the reader, as
// OpenRecording makes them for an accepted file; notes the clipped samples.
void TakeResampled(TMainState& state, const std::string& path, TClassicInput input, TDemodOutcome& out) {
  state.FileName = path;
  state.LastDir = std::filesystem::path(path).parent_path().string();
  state.Samples.swap(input.Recording.Samples);
  state.SampleCount = input.Recording.SampleCount;
  state.SampleRate = 8000;
  if (input.Clipped > 0)
    out.Notice = std::to_string(input.Clipped) + " samples clipped to the 16-bit range while converting to 8000 Hz";
}

}  // namespace

TDemodOutcome DemodulateFile(const std::string& path, const TDemodSettings& settings,
                             const std::function<void(double)>& progress) {
  TDemodOutcome out;
  try {
    TMainState state;
    if (settings.Resample) {
      TakeResampled(state, path, ReadClassicRecording(path, settings.Read), out);
    } else if (OpenRecording(state, path) == TLoadOutcome::Refused) {
      Fail(out, ExitFileError, RefusalText + RefusalHint(path, settings.Read));
      return out;
    }
    out.SampleCount = state.SampleCount;
    std::string reference;
    if (!settings.ReferencePath.empty()) reference = ReadDigitFile(settings.ReferencePath);

    std::unique_ptr<TSymbolCsv> csv;
    if (!settings.SymbolsPath.empty()) csv = std::make_unique<TSymbolCsv>(settings.SymbolsPath, state.SampleRate);

    const std::int32_t blocks = BlocksOf(state.SampleCount);
    std::function<void(std::int32_t)> onBlock;
    if (progress && blocks > 0)
      onBlock = [&progress, blocks](std::int32_t done) { progress(static_cast<double>(done) / blocks); };
    TCliHost host(settings.Tracking, std::move(onBlock), csv.get());

    out.Run = RunDemodulation(state, settings.Fields, host, nullptr);
    for (std::size_t i = 0; i < host.Memo().size(); ++i) out.ResultLine += (i ? "\n" : "") + host.Memo()[i];
    if (csv) csv->Close();

    if (!settings.ReferencePath.empty()) {
      TScoreSettings score = settings.Score;
      score.Phases = PhasesOf(settings.Fields.ModulIndex);
      try {
        out.Score = ScoreDigits(out.Run.Text, reference, score);
      } catch (const std::invalid_argument& e) {
        Fail(out, ExitFileError, settings.ReferencePath + ": " + e.what());
      }
    }
  } catch (const EConvertError& e) {
    Fail(out, ExitBadValue, e.what());
  } catch (const EMathError& e) {
    Fail(out, ExitBadValue, e.what());
  } catch (const EInOutError& e) {
    Fail(out, ExitFileError, e.what());
  } catch (const EAudioError& e) {
    Fail(out, ExitFileError, e.what());
  } catch (const std::bad_alloc&) {
    Fail(out, ExitFileError, "Out of memory");
  } catch (const std::exception& e) {
    Fail(out, ExitBadValue, e.what());
  }
  return out;
}
