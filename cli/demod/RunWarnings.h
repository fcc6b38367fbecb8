#pragma once
// Settings the receiver accepts but cannot use well: the run goes on exactly
// as the window's would (the same digits), and the command line says what
// is wrong on stderr.

#include <cstdint>
#include <string>
#include <vector>

#include "app/TDemodRun.h"

// One text per problem with fields at sampleRate (Hz): a symbol rate of 0 or
// less or above the sample rate, a carrier above half the sample rate, or
// else the receive band's upper edge (carrier + band/2) above it. A field
// that is no number is left to the run, which refuses it.
std::vector<std::string> RunWarnings(const TRunFields& fields, std::int32_t sampleRate);
