#include "RefusalHint.h"

#include "audio/EAudioError.h"
#include "audio/TAudioReader.h"

std::string RefusalHint(const std::string& path, const TReadOptions& options) {
  try {
    const TAudioReader reader(path, options);
    const std::string is = "\nThe file is " + reader.Info().Describe() + "; ";
    if (reader.Complex()) return is + "I/Q data needs the coherent receiver.";
    return is + "--resample reads it.";
  } catch (const EAudioError& e) {
    return "\n--resample cannot read it either: " + e.Reason();
  } catch (const std::exception&) {
    return "";
  }
}
