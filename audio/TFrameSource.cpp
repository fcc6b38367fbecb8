/*
 * Supplies refusing defaults for two optional ways of reading, so a source that does not override
 * them throws logic_error when asked, and words a shortfall as one line for a warning.
 */
#include "TFrameSource.h"

#include <stdexcept>

std::size_t TFrameSource::Read(std::int16_t*, std::size_t) {
  throw std::logic_error("this recording has no exact 16-bit form");
}

std::size_t TFrameSource::ReadAt(std::int64_t, float*, std::size_t) {
  throw std::logic_error("this recording cannot be read at a position");
}

std::string ShortfallNote(const TFrameSource::TShortfall& s) {
  if (s.Missing == 0 && s.Damage.empty()) return {};
  const auto samples = [](std::int64_t n) { return std::to_string(n) + (n == 1 ? " sample" : " samples"); };
  std::string missing;
  // Without a promised length only the missing count is given. Damage with nothing missing leaves
  // this text empty, and the note then drops its colon part.
  if (s.Missing > 0)
    missing = s.Promised > 0 ? std::to_string(s.Missing) + " of " + samples(s.Promised) + " missing"
                             : samples(s.Missing) + " missing";
  const std::string note = s.Damage.empty() ? "truncated: " + missing
                                            : "damaged after " + samples(s.Read) + " (" + s.Damage + ")" +
                                                  (missing.empty() ? "" : ": " + missing);
  return note + "; the " + samples(s.Read) + " before are decoded";
}
