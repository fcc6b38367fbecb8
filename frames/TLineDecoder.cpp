#include "TLineDecoder.h"

#include <array>

namespace frames {

namespace {

constexpr unsigned kCcsdsPeriod = 255;

// s_(n+8) = s_(n+7) xor s_(n+5) xor s_(n+3) xor s_n, s_0..s_7 = 1: the
// recurrence of 1 + x^3 + x^5 + x^7 + x^8, whose first bytes (most
// significant bit first) are FF 48 0E C0 9A.
std::array<std::uint64_t, kCcsdsPeriod> MakeCcsdsWords() {
  std::array<std::uint8_t, kCcsdsPeriod + 64> s{};
  for (unsigned n = 0; n < 8; ++n) s[n] = 1;
  for (unsigned n = 0; n + 8 < kCcsdsPeriod; ++n) s[n + 8] = s[n + 7] ^ s[n + 5] ^ s[n + 3] ^ s[n];
  for (unsigned n = kCcsdsPeriod; n < s.size(); ++n) s[n] = s[n - kCcsdsPeriod];
  std::array<std::uint64_t, kCcsdsPeriod> words{};
  for (unsigned p = 0; p < kCcsdsPeriod; ++p)
    for (unsigned j = 0; j < 64; ++j) words[p] |= std::uint64_t{s[p + j]} << j;
  return words;
}

// The input bit `distance` (1..63) before each bit of x, from x and the
// stage's history.
inline std::uint64_t Before(std::uint64_t x, std::uint64_t history, unsigned distance) noexcept {
  return (x << distance) | (history >> (64 - distance));
}

}  // namespace

std::uint64_t CcsdsSequenceWord(unsigned p) noexcept {
  static const std::array<std::uint64_t, kCcsdsPeriod> words = MakeCcsdsWords();
  return words[p % kCcsdsPeriod];
}

TLineDecoder::TLineDecoder(const std::vector<TLineCode>& codes) {
  for (const TLineCode code : codes)
    if (code != TLineCode::None) Stages_.push_back(TStage{code});
  CcsdsSequenceWord(0);  // builds the table now, not in the first block
}

void TLineDecoder::Restart() noexcept {
  for (TStage& stage : Stages_) {
    stage.History = 0;
    stage.Phase = 0;
  }
}

void TLineDecoder::Decode(std::uint64_t* words, std::size_t bits) noexcept {
  for (std::size_t w = 0; w * 64 < bits; ++w) {
    const auto valid = static_cast<unsigned>(bits - w * 64 < 64 ? bits - w * 64 : 64);
    std::uint64_t x = words[w];
    for (TStage& stage : Stages_) {
      const std::uint64_t in = x;
      switch (stage.Code) {
        case TLineCode::Nrzi:
          x = ~(in ^ Before(in, stage.History, 1));
          break;
        case TLineCode::Diff:
          x = in ^ Before(in, stage.History, 1);
          break;
        case TLineCode::G3ruh:
          x = in ^ Before(in, stage.History, 12) ^ Before(in, stage.History, 17);
          break;
        case TLineCode::Ccsds:
          x = in ^ CcsdsSequenceWord(stage.Phase);
          stage.Phase = (stage.Phase + valid) % kCcsdsPeriod;
          break;
        case TLineCode::None:
          break;
      }
      stage.History = valid == 64 ? in : (stage.History >> valid) | (in << (64 - valid));
    }
    if (valid == 64) {
      words[w] = x;
    } else {
      const std::uint64_t mask = (std::uint64_t{1} << valid) - 1;
      words[w] = (words[w] & ~mask) | (x & mask);
    }
  }
}

}  // namespace frames
