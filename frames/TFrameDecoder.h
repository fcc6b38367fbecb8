#pragma once
// Digits to frames or text, whatever the receiver's rotation where the line
// code lets that be found: the digits go through one TFrameChain for every
// rotation the chain is not blind to.
//
// Rotations tried: only 0 when the line codes begin with diff (the digit
// differences do not see a rotation); otherwise every r in 0..M-1, less
// those whose bits are the exact inverse of an earlier one's when the
// bit-level codes hold nrzi or diff (an inverted stream decodes the same
// there). So two phases with nrzi need one chain, four phases with Gray
// bits and nrzi two (a half turn inverts both bits), eight phases eight.
//
//   TFrameDecoder decoder(settings);
//   decoder.Push(digits);            // as often as digits come
//   for (const TFoundFrame& f : decoder.Frames()) ...

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ax25Frame.h"
#include "FrameSettings.h"
#include "TFrameChain.h"

namespace frames {

struct TFoundFrame {
  std::vector<std::uint8_t> Bytes;   // the frame without its check
  std::int64_t FirstSymbol = 0;      // index of the digit carrying its first bit (after the opening flag)
  std::int64_t LastSymbol = 0;       // index of the digit carrying the closing flag's last bit
  int Rotation = 0;                  // the rotation it was found at
  std::optional<TAx25Frame> Ax25;    // with AX.25 framing, when the bytes are an AX.25 frame
};

class TFrameDecoder {
 public:
  // Throws std::invalid_argument for phases other than 2, 4 or 8, or PSK31
  // on other than 2 phases.
  explicit TFrameDecoder(const TFrameSettings& settings);
  ~TFrameDecoder();
  TFrameDecoder(TFrameDecoder&&) noexcept;
  TFrameDecoder& operator=(TFrameDecoder&&) noexcept;

  // The next digits, '0' to '0' + M - 1; a blank between them is a break
  // between transmissions (each chain starts again; blanks are no symbols).
  // Throws std::invalid_argument for any other character (the digits
  // before it in this call are taken).
  void Push(std::string_view digits);

  // Every frame whose check held so far, in order of its first symbol, a
  // frame found at several rotations once.
  std::vector<TFoundFrame> Frames() const;
  // Candidates whose check failed, at the rotation that gave most frames.
  std::int64_t Failed() const;
  // PSK31: the text read so far.
  const std::string& Text() const;
  // The rotations tried.
  std::vector<int> Rotations() const;

 private:
  // Digits without blanks.
  void PushRun(std::string_view digits);

  TFrameSettings Settings_;
  std::vector<std::unique_ptr<TFrameChain>> Chains_;  // one per rotation tried
  std::vector<std::uint8_t> Values_;                  // a block's digit values
};

// The rotations TFrameDecoder tries for these settings.
std::vector<int> RotationsToTry(const TFrameSettings& settings);

}  // namespace frames
