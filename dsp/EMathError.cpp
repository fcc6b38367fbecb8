/*
 * Turns the sticky floating-point status flags into exceptions. A watch sets aside the three fault
 * flags and clears them, its checks read what has been raised since, and its end raises the saved
 * ones again beside any new ones.
 */
#include "EMathError.h"

#include <cfenv>

namespace {
constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}

const char* MathFaultMessage(TMathFault fault) noexcept {
  switch (fault) {
    case TMathFault::InvalidOperation: return "Invalid floating point operation";
    case TMathFault::DivisionByZero: return "Floating point division by zero";
    case TMathFault::Overflow: return "Floating point overflow";
  }
  return "Invalid floating point operation";
}

EMathError::EMathError(TMathFault fault) : std::runtime_error(MathFaultMessage(fault)), Fault_(fault) {}

TMathFaultWatch::TMathFaultWatch() noexcept : Saved_(std::fetestexcept(kFaultFlags)) {
  std::feclearexcept(kFaultFlags);
}

TMathFaultWatch::~TMathFaultWatch() {
  if (Saved_ != 0) std::feraiseexcept(Saved_);
}

bool TMathFaultWatch::Faulted() const noexcept { return std::fetestexcept(kFaultFlags) != 0; }

// Leaves the flags set, so a second Check throws again unless Reset comes between.
void TMathFaultWatch::Check() const {
  const int raised = std::fetestexcept(kFaultFlags);
  if (raised == 0) return;
  if (raised & FE_INVALID) throw EMathError(TMathFault::InvalidOperation);
  if (raised & FE_DIVBYZERO) throw EMathError(TMathFault::DivisionByZero);
  // Of the masked flags only overflow can be left here.
  throw EMathError(TMathFault::Overflow);
}

void TMathFaultWatch::Reset() noexcept { std::feclearexcept(kFaultFlags); }
