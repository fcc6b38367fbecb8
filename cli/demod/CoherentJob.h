#pragma once
// One file for the coherent receiver (--receiver coherent, --auto): read
// (any recording the recording reader takes, at its own rate, real or I/Q),
// estimate and demodulate over the whole recording, score. Like the classic
// job, everything that goes wrong ends up as an exit status and a message.
// A recording in which no PSK signal is found gives ExitBadValue, the
// message "no PSK signal found (<what was seen>)" and no digits.

#include <functional>
#include <string>

#include "DemodJob.h"

// Demodulates one file ("-": standard input) with settings.Coherent.
// progress (may be empty) gets 0..1 as the run goes.
TDemodOutcome DemodulateFileCoherent(const std::string& path, const TDemodSettings& settings,
                                     const std::function<void(double)>& progress);
