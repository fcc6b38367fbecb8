#include "JsonSummary.h"

#include <charconv>
#include <cstdio>

namespace {

void PutString(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        } else {
          out += static_cast<char>(c);  // UTF-8 passes unchanged
        }
    }
  }
  out += '"';
}

void PutNumber(std::string& out, double v) {
  char buf[32];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

void PutNumber(std::string& out, long long v) { out += std::to_string(v); }

void Key(std::string& out, const char* key) {
  if (out.back() != '{') out += ',';
  out += '"';
  out += key;
  out += "\":";
}

double Fraction(std::int64_t part, std::int64_t whole) {
  return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

}  // namespace

std::string JsonSummary(const std::string& file, const TDemodSettings& settings, const TDemodOutcome& o) {
  std::string out = "{";
  Key(out, "file");
  PutString(out, file);
  Key(out, "status");
  PutNumber(out, static_cast<long long>(o.Status));
  if (o.Status != ExitOk) {
    Key(out, "error");
    PutString(out, o.Message);
    return out + '}';
  }
  Key(out, "settings");
  out += '{';
  Key(out, "freq");
  PutString(out, settings.Fields.Freq);
  Key(out, "rate");
  PutString(out, settings.Fields.Rate);
  Key(out, "band");
  PutString(out, settings.Fields.Band);
  Key(out, "phases");
  PutNumber(out, static_cast<long long>(PhasesOf(settings.Fields.ModulIndex)));
  Key(out, "afc");
  out += settings.Tracking ? "true" : "false";
  out += '}';
  Key(out, "samples");
  PutNumber(out, static_cast<long long>(o.SampleCount));
  Key(out, "blocks");
  PutNumber(out, static_cast<long long>(o.Run.Blocks));
  Key(out, "symbols");
  PutNumber(out, static_cast<long long>(o.Run.Strobes));
  Key(out, "carrier_lit");
  PutNumber(out, Fraction(o.Run.CarrierLitStrobes, o.Run.Strobes));
  Key(out, "clock_lit");
  PutNumber(out, Fraction(o.Run.ClockLitStrobes, o.Run.Strobes));
  Key(out, "digits");
  PutString(out, o.ResultLine);
  if (o.Score) {
    const TScore& s = *o.Score;
    Key(out, "score");
    out += '{';
    Key(out, "aligned");
    out += s.Aligned ? "true" : "false";
    Key(out, "ser");
    PutNumber(out, s.SymbolErrorRate());
    Key(out, "errors");
    PutNumber(out, static_cast<long long>(s.Errors));
    Key(out, "compared");
    PutNumber(out, static_cast<long long>(s.Compared));
    Key(out, "rotation");
    PutNumber(out, static_cast<long long>(s.Rotation));
    Key(out, "lag");
    PutNumber(out, static_cast<long long>(s.Lag));
    Key(out, "skipped");
    PutNumber(out, static_cast<long long>(settings.Score.SkipSymbols));
    Key(out, "resync_ser");
    PutNumber(out, s.ResyncErrorRate());
    Key(out, "resync_errors");
    PutNumber(out, static_cast<long long>(s.ResyncErrors));
    Key(out, "resync_compared");
    PutNumber(out, static_cast<long long>(s.ResyncCompared));
    Key(out, "slips");
    PutNumber(out, static_cast<long long>(s.Slips));
    out += '}';
  }
  return out + '}';
}
