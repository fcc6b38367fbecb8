#include "RefusalHint.h"

#include "audio/EAudioError.h"
#include "audio/TAudioReader.h"

std::string RefusalHint(const std::string& path, const TReadOptions& options) {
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
