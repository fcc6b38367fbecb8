/*
 * Builds one JSON object for a file from its settings and its outcome. JsonSummary writes the keys
 * every file has, then either an error or the results, and calls the helpers above it for the
 * nested parts: settings, estimate, paths, bursts and frames. Sections such as the estimate,
 * frames and score appear only when the outcome holds them, so a reader of the output must expect
 * them to be absent.
 */
#include "JsonSummary.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "frames/Ax25Frame.h"
#include "frames/HexText.h"

namespace {

double Fraction(std::int64_t part, std::int64_t whole) {
  // Nothing counted gives 0 instead of dividing by zero; the JSON library would write the
  // resulting NaN as null.
  return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

// Any pulse other than Rect is named "rrc", so a new kind of pulse needs its own case here.
const char* PulseName(coherent::TPulse p) { return p == coherent::TPulse::Rect ? "rect" : "rrc"; }

// A given value, or "auto".
template <class T>
nlohmann::ordered_json ValueOrAuto(const std::optional<T>& v) {
  // Both branches are wrapped in the JSON type because a conditional needs one common type, and T
  // may be a number.
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json("auto");
}

nlohmann::ordered_json CoherentSettings(const TDemodSettings& settings) {
  const coherent::THints& h = settings.Coherent.Hints;
  // The hint decides whether a value was fixed, but the field's text is what is written. Frequency
  // and rate thus appear as strings, as typed, while phases and roll-off appear as numbers.
  return {{"freq", h.CarrierHz ? nlohmann::ordered_json(settings.Fields.Freq) : "auto"},
          {"rate", h.SymbolRate ? nlohmann::ordered_json(settings.Fields.Rate) : "auto"},
          {"phases", ValueOrAuto(h.Phases)},
          {"pulse", h.Pulse ? PulseName(*h.Pulse) : "auto"},
          {"rolloff", ValueOrAuto(h.Rolloff)},
          {"differential", settings.Coherent.Differential}};
}

nlohmann::ordered_json Estimate(const TCoherentOutcome& c) {
  const coherent::TEstimate& e = c.Estimate;
  return {{"carrier_hz", e.Params.CarrierHz}, {"symbol_rate", e.Params.SymbolRate}, {"phases", e.Params.Phases},
          {"pulse", PulseName(e.Params.Pulse)},   {"rolloff", e.Params.Rolloff},       {"esn0_db", e.EsN0dB},
          {"evm_percent", c.EvmPercent},          {"confidence", e.Confidence}};
}

// The paths the equalizer saw, earliest first: delay behind the earliest, ms,
// and mean power over the strongest, dB.
nlohmann::ordered_json Paths(const std::vector<coherent::TPath>& paths) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const coherent::TPath& p : paths) list.push_back({{"delay_ms", p.DelayMs}, {"power_db", p.PowerDb}});
  return list;
}

nlohmann::ordered_json Address(const frames::TAx25Address& a) {
  return {{"call", a.Call}, {"ssid", a.Ssid}, {"flag", a.Flag}};
}

nlohmann::ordered_json Ax25(const frames::TAx25Frame& a) {
  // Created as an array explicitly, so that a frame without digipeaters gives [] and not null.
  nlohmann::ordered_json digipeaters = nlohmann::ordered_json::array();
  for (const frames::TAx25Address& d : a.Digipeaters) digipeaters.push_back(Address(d));
  // The pid key is present in every AX.25 object, with null for a frame that carries none.
  return {{"header", frames::Ax25HeaderText(a)},
          {"destination", Address(a.Destination)},
          {"source", Address(a.Source)},
          {"digipeaters", digipeaters},
          {"control", a.Control},
          {"pid", a.Pid ? nlohmann::ordered_json(*a.Pid) : nlohmann::ordered_json(nullptr)},
          {"info", frames::PrintableText(a.Info.data(), a.Info.size())}};
}

// Adds its keys straight to the file's object. PSK31 gets "text" alone; the other framings get the
// list and both counts, even when no frame was found.
void AddFrames(const TFrameOutcome& o, nlohmann::ordered_json& j) {
  if (o.Framing == frames::TFraming::Psk31) {
    j["text"] = o.Text;
    return;
  }
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const TTimedFrame& t : o.Frames) {
    // crc_ok can be a constant because the outcome lists only frames whose check held; the others
    // are merely counted in frames_failed.
    nlohmann::ordered_json f = {{"start_s", t.StartS},
                                {"end_s", t.EndS},
                                {"length", t.Frame.Bytes.size()},
                                {"hex", frames::HexText(t.Frame.Bytes)},
                                {"crc_ok", true},
                                {"rotation", t.Frame.Rotation}};
    if (t.Frame.Ax25) f["ax25"] = Ax25(*t.Frame.Ax25);
    list.push_back(std::move(f));
  }
  j["frames"] = std::move(list);
  j["frames_valid"] = o.Frames.size();
  j["frames_failed"] = o.Failed;
}

}  // namespace

std::string JsonSummary(const std::string& file, const TDemodSettings& settings, const TDemodOutcome& o) {
  // Ordered, so the keys come in the order documented in the header.
  nlohmann::ordered_json j;
  j["file"] = file;
  j["status"] = o.Status;
  const bool coherent = settings.Receiver == TReceiver::Coherent;
  j["receiver"] = coherent ? "coherent" : "classic";
  // A failed run has no results worth showing, so its object ends after the error, with the
  // subject in front of the message when there is one.
  if (o.Status != ExitOk) {
    j["error"] = o.Subject.empty() ? o.Message : o.Subject + ": " + o.Message;
  } else {
    if (coherent)
      j["settings"] = CoherentSettings(settings);
    else
      j["settings"] = {{"freq", settings.Fields.Freq},
                       {"rate", settings.Fields.Rate},
                       {"band", settings.Fields.Band},
                       {"phases", PhasesOf(settings.Fields.ModulIndex)},
                       {"afc", settings.Tracking}};
    j["samples"] = o.SampleCount;
    // Blocks are reported for the classic receiver only.
    if (!coherent) j["blocks"] = o.Run.Blocks;
    j["symbols"] = o.Run.Strobes;
    j["carrier_lit"] = Fraction(o.Run.CarrierLitStrobes, o.Run.Strobes);
    j["clock_lit"] = Fraction(o.Run.ClockLitStrobes, o.Run.Strobes);
    j["digits"] = o.ResultLine;
    if (o.Coherent) {
      j["estimate"] = Estimate(*o.Coherent);
      // Added inside the estimate, so it must follow the assignment above, which would replace it.
      // Without any paths the key is left out.
      if (!o.Coherent->Paths.empty()) j["estimate"]["paths"] = Paths(o.Coherent->Paths);
      j["rotation"] = o.Coherent->Rotation;
      nlohmann::ordered_json bursts = nlohmann::ordered_json::array();
      // Each burst's digits are cut from the whole file's text. The start is clamped because
      // substr throws when it lies past the end, while a count that is too long is simply cut off:
      // with 100 digits, a burst at 90 of length 20 gives the last 10, and one at 120 gives an
      // empty string.
      for (const coherent::TBurstResult& b : o.Coherent->Bursts)
        bursts.push_back({{"start_s", b.StartS},
                          {"end_s", b.EndS},
                          {"carrier_hz", b.Params.CarrierHz},
                          {"sweep_hz_per_s", b.Params.SweepHzPerS},
                          {"symbol_rate", b.Params.SymbolRate},
                          {"esn0_db", b.EsN0dB},
                          {"rotation", b.Rotation},
                          {"digits", o.Run.Text.substr(std::min(b.FirstDigit, o.Run.Text.size()), b.DigitCount)}});
      j["bursts"] = bursts;
    }
    if (o.Frames) AddFrames(*o.Frames, j);
    if (o.Score) {
      const TScore& s = *o.Score;
      // The skipped count comes from the settings, not the score: it is the number asked for with
      // --skip.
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
