#pragma once
// One file's outcome as one line of JSON (JSON Lines: one object per file):
//   {"file":..., "status":0, "settings":{"freq":"1800","rate":"200","band":"400",
//    "phases":2,"afc":false}, "samples":N, "blocks":B, "symbols":S,
//    "carrier_lit":f, "clock_lit":f, "digits":"...", "score":{...}}
// carrier_lit and clock_lit are the fractions of strobes after which each
// lamp was lit (0 when there was no strobe). "score" (with --reference)
// holds aligned, ser, errors, compared, rotation, lag, skipped, and the
// resynchronising count resync_ser, resync_errors, resync_compared, slips.
// A failed file has "status" and "error" instead of the run's fields. Texts
// that are not valid UTF-8 (a file name's bytes) have each invalid sequence
// replaced by U+FFFD.

#include <string>

#include "DemodJob.h"

std::string JsonSummary(const std::string& file, const TDemodSettings& settings, const TDemodOutcome& outcome);
