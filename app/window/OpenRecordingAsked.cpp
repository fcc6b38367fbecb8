#include "OpenRecordingAsked.h"

#include <filesystem>
#include <optional>

#include "app/FloatText.h"
#include "audio/SigMF.h"
#include "audio/TSampleType.h"

std::unique_ptr<TReaderFile> OpenRecordingAsked(const std::string& path, TDialogs& dialogs) {
  const std::string name = std::filesystem::path(path).filename().string();
  TReadOptions options;
  const bool raw = RawSampleTypeOfPath(path).has_value();
  if (raw) {
    // Raw I/Q says nothing of its rate.
    const std::optional<std::string> rate = dialogs.AskSampleRate(name);
    if (!rate) return nullptr;
    options.SampleRate = StrToFloat(*rate);
  }
  // A file of sound channels is first opened at its first channel, which
  // every such file has, to learn how many there are.
  const bool soundFile = !IsSigMFName(path) && !raw;
  TReadOptions first = options;
  if (soundFile) first.Channel = 1;
  auto file = std::make_unique<TReaderFile>(path, first);
  if (!soundFile || file->Reader().Info().Channels <= 1) return file;
  const std::optional<TReadOptions> chosen = dialogs.AskChannel(name, file->Reader().Info());
  if (!chosen) return nullptr;
  return std::make_unique<TReaderFile>(path, *chosen);
}
