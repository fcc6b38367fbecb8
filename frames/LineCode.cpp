/*
 * Converts between the comma-separated text of a line code chain and its list of codes, both ways
 * through the kNames table. Codes keep the order of the text, which is the order the receiver
 * undoes them in.
 */
#include "LineCode.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace frames {

namespace {

constexpr std::array<std::pair<std::string_view, TLineCode>, 5> kNames{{{"none", TLineCode::None},
                                                                         {"nrzi", TLineCode::Nrzi},
                                                                         {"diff", TLineCode::Diff},
                                                                         {"g3ruh", TLineCode::G3ruh},
                                                                         {"ccsds", TLineCode::Ccsds}}};

}  // namespace

std::vector<TLineCode> ParseLineCodes(std::string_view text) {
  std::vector<TLineCode> codes;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    // Without a further comma the length is npos, which takes the rest of the text.
    const std::string_view word = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
    bool known = false;
    for (const auto& [name, code] : kNames) {
      if (word != name) continue;
      known = true;
      // "none" is accepted but adds nothing, so "none,diff" gives the same chain as "diff".
      if (code != TLineCode::None) codes.push_back(code);
    }
    // An empty word matches no name either, so empty text and a trailing comma as in "nrzi,"
    // throw.
    if (!known)
      throw std::invalid_argument("unknown line code '" + std::string(word) +
                                  "': the line codes are nrzi, diff, g3ruh, ccsds and none, separated by commas");
    if (comma == std::string_view::npos) return codes;
    start = comma + 1;
  }
}

std::string LineCodesText(const std::vector<TLineCode>& codes) {
  std::string text;
  for (const TLineCode code : codes)
    for (const auto& [name, c] : kNames)
      if (c == code) text += (text.empty() ? "" : ",") + std::string(name);
  return text.empty() ? "none" : text;
}

}  // namespace frames
