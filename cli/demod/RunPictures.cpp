/*
 * Turns what a run saw into four PNG files that share a path prefix, drawing and writing them one
 * after another, so a failure leaves the earlier ones on disk.
 */
#include "RunPictures.h"

#include "pictures/ConstellationPicture.h"
#include "pictures/EyePicture.h"
#include "pictures/PngFile.h"
#include "pictures/SpectrogramPicture.h"
#include "pictures/SpectrumPicture.h"

std::string PicturePrefix(const std::string& prefix, const std::string& file, bool several) {
  if (!several) return prefix;
  // Without a slash, npos + 1 wraps to 0 and the whole name is kept.
  std::string name = file == "-" ? "stdin" : file.substr(file.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  // Only the last extension goes: "rec/a.tar.gz" gives "a.tar", while ".wav" keeps its leading
  // dot.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return prefix + "-" + name;
}

void WriteRunPictures(const std::string& prefix, const TRunSeen& seen, const TSamplesView& samples,
                      std::string& failedPath) {
  const TPictureTexts& texts = TPictureTexts::English();
  const auto write = [&](const TBitmap& picture, const char* name) {
    // Set before the write, so an exception leaves the failing path with the caller.
    failedPath = prefix + "-" + name + ".png";
    WritePng(picture, failedPath);
  };
  write(ConstellationPicture(seen, texts), "constellation");
  write(EyePicture(seen, texts), "eye");
  write(SpectrumPicture(seen, AverageSpectrum(samples), texts), "spectrum");
  write(SpectrogramPicture(seen, SpectrogramCells(samples, WholeView(samples)), texts), "spectrogram");
  failedPath.clear();
}
