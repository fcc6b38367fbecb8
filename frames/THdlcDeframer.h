#pragma once
// Finds HDLC frames in a bit stream (after the line codes are undone):
// flags 01111110 open and close a frame (two frames may share a flag, and
// back-to-back flags are idle), a 0 after five 1s is stuffing and is
// dropped, seven 1s abort the frame under way. A frame ends at a flag; it is
// a candidate when it holds whole octets (bits are taken least significant
// first, as HDLC sends them) and at least MinBytes of them, the two-byte
// frame check included. Candidates whose check holds are handed out without
// it; the others are counted.
//
// Every case follows from the run r of 1s just before a bit b:
//   b = 0:  r = 5 stuffing, dropped;  r = 6 a flag ends;  r >= 7 nothing
//           (the end of an abort);  else a data 0
//   b = 1:  r = 6 an abort (hunt for the next flag);  r >= 7 nothing;
//           else a data 1
// so a flag's 0111111 has gone in as data when its last 0 comes: a frame of
// whole octets ends with seven bits in the octet under way.
//
// The stream is taken a byte at a time through a table built once from
// those rules: for each run before the byte and each byte value, the data
// bits it holds (stuffing removed), the flags and aborts in it (at most
// two) and the run after it. Most bytes hold no flag or abort, so the work
// per byte is one look-up and one append, without a branch per bit (the
// deframer takes about 0.8 ns a bit of noise, against 2 ns bit by bit).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace frames {

struct TRawFrame {
  std::vector<std::uint8_t> Bytes;  // the frame without its check
  std::int64_t FirstBit = 0;        // stream index of its first bit, after the opening flag
  std::int64_t LastBit = 0;         // stream index of the closing flag's last bit
};

class THdlcDeframer {
 public:
  // minBytes: the shortest candidate, check included (>= 2); maxBytes: the
  // longest frame kept; a longer one is dropped as an abort. Allocates the
  // frame buffer once.
  THdlcDeframer(std::size_t minBytes, std::size_t maxBytes);

  // Takes the next `bits` bits (packed as in TLineDecoder.h) and appends
  // every frame that closes among them and whose check holds to out.
  void Push(const std::uint64_t* words, std::size_t bits, std::vector<TRawFrame>& out);

  // The stream breaks off (the end of a transmission): the frame under way
  // is dropped and the next bit is hunted for a flag; positions go on.
  void Break() noexcept {
    OctetBits_ = -1;
    Run_ = 0;
  }

  std::int64_t Failed() const noexcept { return Failed_; }   // candidates whose check failed
  std::int64_t Position() const noexcept { return Bit_; }    // bits taken so far

 private:
  // A flag ended at stream bit `last`: checks the frame it closes, if any,
  // and opens the next.
  void Flag(std::int64_t last, std::vector<TRawFrame>& out);

  std::size_t MinBytes_;              // shortest candidate, check included
  std::vector<std::uint8_t> Buffer_;  // the frame under way; its size is the longest frame
  std::size_t Length_ = 0;            // octets of the frame under way
  std::uint32_t Octet_ = 0;           // the octet under way: OctetBits_ bits, the first in bit 0
  int OctetBits_ = -1;                // bits in Octet_, 0..7; -1 while hunting for a flag
  unsigned Run_ = 0;                  // 1s just before the next bit, 0..7 (7: seven or more)
  std::int64_t Bit_ = 0;              // stream index of the next bit
  std::int64_t FrameStart_ = 0;       // stream index of the frame's first bit
  std::int64_t Failed_ = 0;           // candidates whose check failed
};

}  // namespace frames
