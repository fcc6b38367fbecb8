/*
 * Converts the texts of two framing options into frames values, with refusals worded by the shared
 * option readers.
 */
#include "FrameValues.h"

#include <stdexcept>

#include "OptionValue.h"

frames::TBitMapping ReadBitMapping(std::string_view text) {
  // The index follows the word list, so "gray" must stay first: 0 gives Gray, 1 gives Natural.
  return ParseWordOption("--bits", text, {"gray", "natural"}, "gray or natural") == 0 ? frames::TBitMapping::Gray
                                                                                    : frames::TBitMapping::Natural;
}

std::vector<frames::TLineCode> ReadLineCodes(std::string_view text) {
  try {
    return frames::ParseLineCodes(text);
  } catch (const std::invalid_argument&) {
    RefuseOptionValue("--line", text, "line codes separated by commas: nrzi, diff, g3ruh, ccsds, none");
  }
}
