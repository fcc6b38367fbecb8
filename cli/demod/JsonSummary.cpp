#include "JsonSummary.h"

#include <nlohmann/json.hpp>

namespace {

double Fraction(std::int64_t part, std::int64_t whole) {
  return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

}  // namespace

std::string JsonSummary(const std::string& file, const TDemodSettings& settings, const TDemodOutcome& o) {
  // Ordered, so the keys come in the order documented in the header.
  nlohmann::ordered_json j;
  j["file"] = file;
  j["status"] = o.Status;
  if (o.Status != ExitOk) {
    j["error"] = o.Subject.empty() ? o.Message : o.Subject + ": " + o.Message;
  } else {
    j["settings"] = {{"freq", settings.Fields.Freq},
                     {"rate", settings.Fields.Rate},
                     {"band", settings.Fields.Band},
                     {"phases", PhasesOf(settings.Fields.ModulIndex)},
                     {"afc", settings.Tracking}};
    j["samples"] = o.SampleCount;
    j["blocks"] = o.Run.Blocks;
    j["symbols"] = o.Run.Strobes;
    j["carrier_lit"] = Fraction(o.Run.CarrierLitStrobes, o.Run.Strobes);
    j["clock_lit"] = Fraction(o.Run.ClockLitStrobes, o.Run.Strobes);
    j["digits"] = o.ResultLine;
    if (o.Score) {
      const TScore& s = *o.Score;
      j["score"] = {{"aligned", s.Aligned},
                    {"ser", s.SymbolErrorRate()},
                    {"errors", s.Errors},
                    {"compared", s.Compared},
                    {"rotation", s.Rotation},
                    {"lag", s.Lag},
                    {"skipped", settings.Score.SkipSymbols},
                    {"resync_ser", s.ResyncErrorRate()},
                    {"resync_errors", s.ResyncErrors},
                    {"resync_compared", s.ResyncCompared},
                    {"slips", s.Slips}};
    }
  }
  // File names and field texts are bytes from outside: a sequence that is
  // not UTF-8 becomes U+FFFD rather than invalid JSON.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
