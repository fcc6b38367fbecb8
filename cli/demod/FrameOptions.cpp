#include "FrameOptions.h"

#include <CLI/CLI.hpp>

#include <stdexcept>

#include "cli/options/OptionValue.h"

void AddFrameOptions(CLI::App& app, TFrameOptionTexts& t) {
  const auto text = [&app](const char* name, const char* type, std::optional<std::string>& into, const char* help) {
    app.add_option_function<std::string>(name, [&into](const std::string& v) { into = v; }, help)->type_name(type);
  };
  text("--frames", "hdlc|ax25|psk31", t.Frames,
       "Print the HDLC or AX.25 frames whose check holds, or PSK31 text, instead of the digits");
  text("--bits", "gray|natural", t.Bits, "With --frames: the bits of a 4- or 8-phase digit (default gray)");
  text("--line", "CODES", t.Line,
       "With --frames: the line codes to undo, in order, separated by commas: nrzi, diff, g3ruh, ccsds, none "
       "(default none; diff for psk31)");
  text("--kiss", "FILE", t.Kiss,
       "With --frames hdlc or ax25: also write every frame in KISS to FILE (only when the run succeeds)");
}

std::optional<TFrameRequest> ReadFrameOptions(const TFrameOptionTexts& t, const std::string& phases) {
  if (!t.Frames) {
    for (const auto& [option, given] : {std::pair{"--bits", t.Bits}, {"--line", t.Line}, {"--kiss", t.Kiss}})
      if (given) throw std::invalid_argument(std::string(option) + " goes with --frames hdlc, ax25 or psk31");
    return std::nullopt;
  }
  TFrameRequest r;
  constexpr frames::TFraming framings[] = {frames::TFraming::Hdlc, frames::TFraming::Ax25, frames::TFraming::Psk31};
  r.Framing = framings[ParseWordOption("--frames", *t.Frames, {"hdlc", "ax25", "psk31"}, "hdlc, ax25 or psk31")];
  if (t.Bits)
    r.Mapping = ParseWordOption("--bits", *t.Bits, {"gray", "natural"}, "gray or natural") == 0
                    ? frames::TBitMapping::Gray
                    : frames::TBitMapping::Natural;
  try {
    r.Line = t.Line ? frames::ParseLineCodes(*t.Line) : frames::DefaultLine(r.Framing);
  } catch (const std::invalid_argument&) {
    RefuseOptionValue("--line", *t.Line, "line codes separated by commas: nrzi, diff, g3ruh, ccsds, none");
  }
  if (r.Framing == frames::TFraming::Psk31 && phases != "2" && phases != "auto")
    throw std::invalid_argument("--frames psk31 reads two phases; got --mod " + phases);
  if (t.Kiss) {
    CheckFileNameOption("--kiss", *t.Kiss, "a file name");
    if (*t.Kiss == "-") RefuseOptionValue("--kiss", *t.Kiss, "a file name (standard output holds the frame lines)");
    if (r.Framing == frames::TFraming::Psk31)
      throw std::invalid_argument("--kiss writes frames; --frames psk31 reads text");
    r.KissPath = *t.Kiss;
  }
  return r;
}
