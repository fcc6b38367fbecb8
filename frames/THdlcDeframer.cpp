#include "THdlcDeframer.h"

#include <algorithm>
#include <array>

#include "Fcs16.h"

namespace frames {

namespace {

enum TEvent : std::uint8_t { kNone, kFlag, kAbort };

enum TAction : std::uint8_t { kData, kDrop, kFlagEnds, kAborts };

// One bit after a run of r 1s: what it is, and the run after it.
constexpr TAction BitAction(unsigned r, unsigned b, unsigned& runAfter) {
  if (b == 0) {
    runAfter = 0;
    if (r == 5) return kDrop;
    if (r == 6) return kFlagEnds;
    return r >= 7 ? kDrop : kData;
  }
  runAfter = r < 7 ? r + 1 : 7;
  if (r == 6) return kAborts;
  return r >= 7 ? kDrop : kData;
}

// A byte after a run: its data bits in up to three segments, split by the
// flags and aborts in it.
struct TByteStep {
  std::array<std::uint8_t, 3> Data{};   // each segment's data bits, the first in bit 0
  std::array<std::uint8_t, 3> Count{};  // bits in each segment, 0..8
  std::array<TEvent, 2> Event{};        // what ends segments 0 and 1
  std::array<std::uint8_t, 2> At{};     // the byte's bit (0..7) where each event happens
  std::uint8_t RunAfter = 0;            // 1s ending the byte, 0..7
};

constexpr std::array<std::array<TByteStep, 256>, 8> MakeSteps() {
  std::array<std::array<TByteStep, 256>, 8> steps{};
  for (unsigned r0 = 0; r0 < 8; ++r0) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      TByteStep& s = steps[r0][byte];
      unsigned r = r0, segment = 0;
      for (unsigned k = 0; k < 8; ++k) {
        const unsigned b = (byte >> k) & 1;
        unsigned next = 0;
        const TAction a = BitAction(r, b, next);
        r = next;
        if (a == kData) {
          s.Data[segment] = static_cast<std::uint8_t>(s.Data[segment] | (b << s.Count[segment]));
          ++s.Count[segment];
        } else if (a == kFlagEnds || a == kAborts) {
          s.Event[segment] = a == kFlagEnds ? kFlag : kAbort;
          s.At[segment] = static_cast<std::uint8_t>(k);
          ++segment;  // a flag or an abort needs six bits before it: at most two in a byte
        }
      }
      s.RunAfter = static_cast<std::uint8_t>(r);
    }
  }
  return steps;
}

constexpr std::array<std::array<TByteStep, 256>, 8> kSteps = MakeSteps();

}  // namespace

THdlcDeframer::THdlcDeframer(std::size_t minBytes, std::size_t maxBytes)
    : MinBytes_(std::max<std::size_t>(minBytes, 2)), Buffer_(std::max(maxBytes, MinBytes_)) {}

void THdlcDeframer::Flag(std::int64_t last, std::vector<TRawFrame>& out) {
  if (OctetBits_ == 7 && Length_ >= MinBytes_) {
    if (FcsHolds(Buffer_.data(), Length_))
      out.push_back(TRawFrame{{Buffer_.begin(), Buffer_.begin() + static_cast<std::ptrdiff_t>(Length_ - 2)},
                              FrameStart_, last});
    else
      ++Failed_;
  }
  Length_ = 0;
  Octet_ = 0;
  OctetBits_ = 0;
  FrameStart_ = last + 1;
}

void THdlcDeframer::Push(const std::uint64_t* words, std::size_t bits, std::vector<TRawFrame>& out) {
  // The state in locals: the buffer's byte stores may alias any member, so
  // members would be reloaded after every byte.
  std::uint32_t octet = Octet_;
  int octetBits = OctetBits_;
  std::size_t length = Length_;
  unsigned run = Run_;
  std::int64_t bit = Bit_;
  std::uint8_t* const buffer = Buffer_.data();
  const std::size_t capacity = Buffer_.size();

  // count (0..8) data bits, the first in bit 0 of data.
  const auto append = [&](std::uint32_t data, unsigned count) {
    if (octetBits < 0) return;
    const std::uint32_t v = octet | (data << octetBits);
    octetBits += static_cast<int>(count);
    if (octetBits < 8) {
      octet = v;
      return;
    }
    octetBits -= 8;
    octet = v >> 8;
    if (length == capacity) [[unlikely]]
      octetBits = -1;  // longer than any frame kept: drop it
    else
      buffer[length++] = static_cast<std::uint8_t>(v);
  };
  const auto flag = [&](std::int64_t last) {
    Octet_ = octet;
    OctetBits_ = octetBits;
    Length_ = length;
    Flag(last, out);
    octet = Octet_;
    octetBits = OctetBits_;
    length = Length_;
  };

  for (std::size_t w = 0; w * 64 < bits; ++w) {
    const std::uint64_t x = words[w];
    const std::size_t n = bits - w * 64 < 64 ? bits - w * 64 : 64;
    std::size_t j = 0;
    for (; j + 8 <= n; j += 8, bit += 8) {
      const TByteStep& s = kSteps[run][(x >> j) & 0xFF];
      run = s.RunAfter;
      append(s.Data[0], s.Count[0]);
      if (s.Event[0] == kNone) [[likely]]
        continue;
      for (unsigned e = 0; e < 2 && s.Event[e] != kNone; ++e) {
        if (s.Event[e] == kFlag)
          flag(bit + s.At[e]);
        else
          octetBits = -1;
        append(s.Data[e + 1], s.Count[e + 1]);
      }
    }
    for (; j < n; ++j, ++bit) {
      const auto b = static_cast<unsigned>(x >> j) & 1u;
      unsigned next = 0;
      const TAction a = BitAction(run, b, next);
      run = next;
      if (a == kData)
        append(b, 1);
      else if (a == kFlagEnds)
        flag(bit);
      else if (a == kAborts)
        octetBits = -1;
    }
  }
  Octet_ = octet;
  OctetBits_ = octetBits;
  Length_ = length;
  Run_ = run;
  Bit_ = bit;
}

}  // namespace frames
