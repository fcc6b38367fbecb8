#pragma once
// Floating-point faults as errors.
//
// The receiver treats an invalid operation (0/0, the square root of a
// negative number), a division of a non-zero value by zero and an overflow
// as errors that end the current operation, never as silent NaN or infinity.
// Per-sample code does no checking of its own: it runs at full speed and the
// hardware's sticky status flags record any fault. Callers look at the flags
// at the points where a fault must stop them (after a design is computed,
// before a symbol is decided, after each block) through TMathFaultWatch.
// Underflow and inexact results pass silently.

#include <stdexcept>
#include <string>

enum class TMathFault {
  InvalidOperation,  // "Invalid floating point operation"
  DivisionByZero,    // "Floating point division by zero"
  Overflow,          // "Floating point overflow"
};

class EMathError : public std::runtime_error {
 public:
  explicit EMathError(TMathFault fault);
  TMathFault Fault() const noexcept { return Fault_; }

 private:
  TMathFault Fault_;
};

// The message the user sees for a fault.
const char* MathFaultMessage(TMathFault fault) noexcept;

// Watches the floating-point status flags over a stretch of code.
// On construction it puts aside the flags raised before it and clears them;
// Check() throws EMathError if the watched code raised one of the three
// faults (invalid operation first, then division by zero, then overflow);
// on destruction the flags put aside are raised again, so a watch nested in
// another hides nothing from the outer one.
class TMathFaultWatch {
 public:
  TMathFaultWatch() noexcept;
  ~TMathFaultWatch();
  TMathFaultWatch(const TMathFaultWatch&) = delete;
  TMathFaultWatch& operator=(const TMathFaultWatch&) = delete;

  // True when a fault has been raised since construction (or the last Reset).
  bool Faulted() const noexcept;
  // Throws EMathError for the first fault raised, if any.
  void Check() const;
  // Forgets faults raised so far (for code that must ignore foreign faults,
  // such as a window system's own arithmetic during message processing).
  void Reset() noexcept;

 private:
  int Saved_;  // fault flags that were raised before the watch started
};
