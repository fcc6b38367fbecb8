/*
 * Declares the framing options on the command line and later turns their texts into one
 * TFrameRequest. AddFrameOptions only binds the texts; ReadFrameOptions checks them once all are
 * known, since --bits, --line and --kiss mean something only beside --frames.
 */
#include "FrameOptions.h"

#include <stdexcept>

#include "cli/options/FrameValues.h"
#include "cli/options/OptionValue.h"
#include "cli/options/TextOption.h"

void AddFrameOptions(CLI::App& app, TFrameOptionTexts& t) {
  AddTextOption(app, "--frames", "hdlc|ax25|psk31", t.Frames,
                "Print the HDLC or AX.25 frames whose check holds, or PSK31 text, instead of the digits");
  AddTextOption(app, "--bits", "gray|natural", t.Bits,
                "With --frames: the bits of a 4- or 8-phase digit (default gray)");
  AddTextOption(app, "--line", "CODES", t.Line,
                "With --frames: the line codes to undo, in order, separated by commas: nrzi, diff, g3ruh, ccsds, none "
                "(default none; diff for psk31)");
  AddTextOption(app, "--kiss", "FILE", t.Kiss,
                "With --frames hdlc or ax25: also write every frame in KISS to FILE (replaced only when the run succeeds)");
}

std::optional<TFrameRequest> ReadFrameOptions(const TFrameOptionTexts& t, const std::string& phases) {
  if (!t.Frames) {
    // Without --frames the other three are refused, not ignored.
    for (const auto& [option, given] : {std::pair{"--bits", t.Bits}, {"--line", t.Line}, {"--kiss", t.Kiss}})
      if (given) throw std::invalid_argument(std::string(option) + " goes with --frames hdlc, ax25 or psk31");
    return std::nullopt;
  }
  TFrameRequest r;
  constexpr frames::TFraming framings[] = {frames::TFraming::Hdlc, frames::TFraming::Ax25, frames::TFraming::Psk31};
  // The word's index picks the framing, so the array and the word list must keep the same order.
  r.Framing = framings[ParseWordOption("--frames", *t.Frames, {"hdlc", "ax25", "psk31"}, "hdlc, ax25 or psk31")];
  if (t.Bits) r.Mapping = ReadBitMapping(*t.Bits);
  r.Line = t.Line ? ReadLineCodes(*t.Line) : frames::DefaultLine(r.Framing);
  // "auto" passes, because the phase count is not known until the signal has been estimated.
  // FindFrames checks the actual count then.
  if (r.Framing == frames::TFraming::Psk31 && phases != "2" && phases != "auto")
    throw std::invalid_argument("--frames psk31 reads two phases; got --mod " + phases);
  if (t.Kiss) {
    CheckFileNameOption("--kiss", *t.Kiss, "a file name");
    // The general file name check is followed by a refusal of "-", as the frame lines already go
    // to standard output.
    if (*t.Kiss == "-") RefuseOptionValue("--kiss", *t.Kiss, "a file name (standard output holds the frame lines)");
    if (r.Framing == frames::TFraming::Psk31)
      throw std::invalid_argument("--kiss writes frames; --frames psk31 reads text");
    r.KissPath = *t.Kiss;
  }
  return r;
}
