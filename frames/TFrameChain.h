#pragma once
// The receiving chain for one guess of the receiver's rotation: digits
// (values 0..M-1) -> the digit differences the line codes begin with ->
// the bits of (digit + rotation) mod M -> the bit-level line codes undone ->
// HDLC frames or PSK31 text. Everything is allocated by the constructor;
// Push allocates only for a frame it hands out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FrameSettings.h"
#include "TLineDecoder.h"
#include "THdlcDeframer.h"
#include "TVaricodeDecoder.h"

namespace frames {

class TFrameChain {
 public:
  // The most symbols one Push takes.
  static constexpr std::size_t kBlockSymbols = 4096;

  // Throws std::invalid_argument for phases other than 2, 4 or 8, or PSK31
  // on other than 2 phases.
  TFrameChain(const TFrameSettings& settings, int rotation);

  // The next count (<= kBlockSymbols) digit values, each below the number of phases.
  void Push(const std::uint8_t* digits, std::size_t count);

  // The digits break off (a gap between transmissions): every state starts
  // again, the symbol count goes on.
  void Break() noexcept;

  int Rotation() const noexcept { return Rotation_; }
  int BitsPerSymbol() const noexcept { return BitsPerSymbol_; }
  // HDLC frames whose check held, in the order they closed (bit indexes
  // counted from the first digit pushed).
  const std::vector<TRawFrame>& Frames() const noexcept { return Frames_; }
  std::int64_t Failed() const noexcept { return Hdlc_ ? Hdlc_->Failed() : 0; }
  const std::string& Text() const noexcept { return Text_; }

 private:
  // This block's digits to bits: two phases eight at a time (invert: the
  // half-turn rotation), four and eight phases through Packed_.
  static void PackBinary(const std::uint8_t* in, std::size_t count, bool invert, std::uint64_t* words) noexcept;
  void PackSymbols(const std::uint8_t* in, std::size_t count, std::uint64_t* words) const noexcept;

  int Rotation_;                          // added to every digit, mod M
  int Phases_;                            // M
  int BitsPerSymbol_;                     // log2 M
  std::array<std::uint8_t, 8> Packed_{};  // the bits of each digit, the first on the line in bit 0
  std::vector<std::uint8_t> Previous_;    // the last digit seen by each leading digit-difference stage
  std::vector<std::uint8_t> Digits_;      // this block's digits after those stages
  std::vector<std::uint64_t> Words_;      // this block's bits
  TLineDecoder Line_;                     // the bit-level line codes
  std::unique_ptr<THdlcDeframer> Hdlc_;   // HDLC and AX.25
  std::unique_ptr<TVaricodeDecoder> Varicode_;  // PSK31
  std::vector<TRawFrame> Frames_;         // frames found
  std::string Text_;                      // PSK31 text read
};

// The line codes a chain undoes on digits: those before the first bit-level code.
std::size_t LeadingDigitDiffs(const std::vector<TLineCode>& line);

}  // namespace frames
