#pragma once
// Undoes a chain of bit-level line codes (LineCode.h) on a packed bit
// stream, 64 bits at a time: every code here is a sum over GF(2) of the bit
// and bits a fixed distance before it, so a word's worth of outputs is a few
// shifts and exclusive-ors of that word and the previous bits.
//
// Packing: stream bit i of a block sits in words[i / 64] at bit i % 64 (the
// earliest bit of a word in its least significant bit). Each stage keeps the
// last 64 bits it was given, the newest in bit 63, so blocks may end in the
// middle of a word and the next block start a new one.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "LineCode.h"

namespace frames {

class TLineDecoder {
 public:
  // codes: the bit-level codes in the order they are undone (a Diff here is
  // the bit difference x_k xor x_(k-1)); None is skipped.
  explicit TLineDecoder(const std::vector<TLineCode>& codes);

  // Decodes the first `bits` bits of words in place; bits beyond them in the
  // last word are left as they were.
  void Decode(std::uint64_t* words, std::size_t bits) noexcept;

  // Starts again as if new: every history zero, the ccsds sequence at its start.
  void Restart() noexcept;

 private:
  struct TStage {
    TLineCode Code;             // what this stage undoes
    std::uint64_t History = 0;  // its last 64 input bits, the newest in bit 63
    unsigned Phase = 0;         // ccsds: index of the next sequence bit, 0..254
  };
  std::vector<TStage> Stages_;  // in the order they are applied
};

// Bits s_p .. s_(p+63) of the ccsds sequence (LineCode.h), s_p in bit 0.
std::uint64_t CcsdsSequenceWord(unsigned p) noexcept;

}  // namespace frames
