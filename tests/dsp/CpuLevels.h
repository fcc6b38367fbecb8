#pragma once
// The vector levels this processor has, for tests that compare the block
// forms at every level on one machine, and the cap held for a scope.

#include <initializer_list>
#include <string>
#include <vector>

#include "dsp/CpuLevel.h"

// From the x86-64 base up to the widest the processor has.
inline std::vector<TCpuLevel> SupportedCpuLevels() {
  const TCpuLevel previous = LimitCpuLevel(TCpuLevel::Avx512);
  const TCpuLevel widest = CpuLevel();
  LimitCpuLevel(previous);
  std::vector<TCpuLevel> levels;
  for (TCpuLevel level : {TCpuLevel::Sse2, TCpuLevel::Avx2, TCpuLevel::Avx512})
    if (static_cast<int>(level) <= static_cast<int>(widest)) levels.push_back(level);
  return levels;
}

inline std::string CpuLevelName(TCpuLevel level) {
  switch (level) {
    case TCpuLevel::Sse2: return "Sse2";
    case TCpuLevel::Avx2: return "Avx2";
    case TCpuLevel::Avx512: return "Avx512";
  }
  return "Unknown";
}

// Holds the block forms to at most `level` while it lives.
class TCpuLevelCap {
 public:
  explicit TCpuLevelCap(TCpuLevel level) : Previous_(LimitCpuLevel(level)) {}
  ~TCpuLevelCap() { LimitCpuLevel(Previous_); }
  TCpuLevelCap(const TCpuLevelCap&) = delete;
  TCpuLevelCap& operator=(const TCpuLevelCap&) = delete;

 private:
  TCpuLevel Previous_;  // the cap before, put back at the end
};
