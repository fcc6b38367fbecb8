#pragma once
// The widest vector instructions the block forms may use, decided once from
// what the processor has. Every level gives the same results bit for bit:
// the wider forms only put more independent values in one register.

enum class TCpuLevel : int {
  Sse2 = 0,    // the x86-64 base: two doubles per register
  Avx2 = 1,    // four doubles per register
  Avx512 = 2,  // eight doubles per register, 32 registers
};

// The level in use: the processor's, at most the cap below.
TCpuLevel CpuLevel() noexcept;

// Caps the level (for tests that compare every level on one machine);
// returns the previous cap. The cap starts at Avx512.
TCpuLevel LimitCpuLevel(TCpuLevel cap) noexcept;

// The attribute that compiles one function for a level (x86 only; elsewhere
// the level is always Sse2 and these functions are never called).
#if defined(__x86_64__) || defined(__i386__)
#define KORVANE_TARGET_AVX2 [[gnu::target("avx2")]]
#define KORVANE_TARGET_AVX512 [[gnu::target("avx2,avx512f,avx512vl")]]
#else
#define KORVANE_TARGET_AVX2
#define KORVANE_TARGET_AVX512
#endif
