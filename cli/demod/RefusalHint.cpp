#include "RefusalHint.h"

#include "audio/EAudioError.h"
#include "audio/TAudioReader.h"
#include "audio/TSampleType.h"

std::string RefusalHint(const std::string& path, const TReadOptions& options) {
  // Raw I/Q states no rate, so the reader would ask for one first; the
  // classic receiver could not take it whatever the rate.
  if (const auto raw = RawSampleTypeOfPath(path); raw && !options.SampleRate)
    return "\nIt is raw I/Q data (" + raw->Name() + "), which needs the coherent receiver.";
  try {
    const TAudioReader reader(path, options);
    if (reader.Complex())
      return "\nIt is I/Q data (" + reader.Info().Describe() + "), which needs the coherent receiver.";
    return "\n--resample reads it as " + reader.Info().Describe() + ".";
  } catch (const EAudioError& e) {
    return "\n--resample cannot read it either: " + e.Reason();
  } catch (const std::exception&) {
    return "";
  }
}
