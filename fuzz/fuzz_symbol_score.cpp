// The scorer over any decided and transmitted digit strings and any
// settings in range: it must never crash or read out of bounds, refuse bad
// input only with std::invalid_argument, and give counts that make sense.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "cli/score/SymbolScore.h"

namespace {

// Takes one byte from the front of the input, 0 when it is used up.
std::uint8_t Take(const std::uint8_t*& data, std::size_t& size) {
  if (size == 0) return 0;
  --size;
  return *data++;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TScoreSettings s;
  const std::uint8_t mode = Take(data, size);
  s.Phases = 2 << (mode % 3);
  const bool raw = (mode & 0x80) != 0;  // the bytes as they come, or folded into digits 0..M-1
  s.SkipSymbols = Take(data, size) % 64;
  s.MinLag = static_cast<int>(Take(data, size) % 64) - 32;
  s.MaxLag = s.MinLag + static_cast<int>(Take(data, size) % 96) - 8;  // now and then an empty range
  s.ResyncWindow = Take(data, size) % 48;                               // 0 is refused
  s.MaxSlip = Take(data, size) % 12;

  // The rest: the decided digits, then the transmitted ones.
  const std::size_t split = size == 0 ? 0 : Take(data, size) * size / 256;
  std::string decided(reinterpret_cast<const char*>(data), split);
  std::string sent(reinterpret_cast<const char*>(data) + split, size - split);
  if (!raw) {
    for (char& c : decided) c = static_cast<char>('0' + static_cast<std::uint8_t>(c) % s.Phases);
    for (char& c : sent) c = static_cast<char>('0' + static_cast<std::uint8_t>(c) % s.Phases);
  }
  try {
    const TScore score = ScoreDigits(decided, sent, s);
    if (score.Errors < 0 || score.Errors > score.Compared) __builtin_trap();
    if (score.ResyncErrors < 0 || score.ResyncErrors > score.ResyncCompared) __builtin_trap();
    if (score.Compared > static_cast<std::int64_t>(decided.size())) __builtin_trap();
    if (score.Aligned && (score.Rotation < 0 || score.Rotation >= s.Phases)) __builtin_trap();
    if (score.Aligned && (score.Lag < s.MinLag || score.Lag > s.MaxLag)) __builtin_trap();
    if (!score.Aligned && (score.Compared != 0 || score.ResyncCompared != 0)) __builtin_trap();
    if (score.SymbolErrorRate() < 0 || score.SymbolErrorRate() > 1) __builtin_trap();
    (void)ScoreLine(score, s);
  } catch (const std::invalid_argument&) {
    if (!raw && s.ResyncWindow >= 1 && s.MinLag <= s.MaxLag) __builtin_trap();  // valid input refused
  }
  return 0;
}
