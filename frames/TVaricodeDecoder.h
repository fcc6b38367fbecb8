#pragma once
// Reads PSK31 text from its varicode bits (Varicode.h): the bits since the
// last "00" are a character's code once the next "00" comes. A run of more
// than ten bits without "00" is no character and is dropped when it ends,
// as is a code no character has, and so are the bits before the first
// "00": the stream may begin inside a character.

#include <cstddef>
#include <cstdint>
#include <string>

namespace frames {

class TVaricodeDecoder {
 public:
  // Takes the next `bits` varicode bits (packed as in TLineDecoder.h;
  // invert: each bit read inverted) and appends every character they end.
  void Push(const std::uint64_t* words, std::size_t bits, bool invert, std::string& text);

  // The stream breaks off: the bits until the next "00" are no character.
  void Break() noexcept {
    Code_ = 0;
    NoCode_ = true;
  }

  std::int64_t Dropped() const noexcept { return Dropped_; }  // codes no character has

 private:
  std::uint32_t Code_ = 0;   // the bits since the last "00", first bit most significant
  bool NoCode_ = true;       // the bits since the last "00" are no code: too many, or the stream began among them
  std::int64_t Dropped_ = 0; // codes dropped
};

}  // namespace frames
