#pragma once
// One file's outcome as one line of JSON (JSON Lines: one object per file):
//   {"file":..., "status":0, "receiver":"classic", "settings":{"freq":"1800",
//    "rate":"200","band":"400","phases":2,"afc":false}, "samples":N, "blocks":B,
//    "symbols":S, "carrier_lit":f, "clock_lit":f, "digits":"...", "score":{...}}
// With the coherent receiver "receiver" is "coherent", "settings" holds what
// was given ("freq", "rate", "phases", "pulse", "rolloff": a value or
// "auto"; "differential"), "blocks" is left out, and after "digits" come
//   "estimate":{"carrier_hz","symbol_rate","phases","pulse","rolloff",
//               "esn0_db","evm_percent","confidence"}, "rotation":r,
//   "bursts":[{"start_s","end_s","carrier_hz","sweep_hz_per_s","symbol_rate",
//              "esn0_db","rotation","digits"}]
// with the values it used (r: the multiple of 2 pi / M it took off the
// carrier phase; "estimate" and "rotation" are the first transmission's).
// "bursts" lists each transmission the receiver found, in time order: the
// times of its first and last decided symbol, its carrier at its middle and
// sweep, and its digits ("digits" above holds them all, a space between
// transmissions). Where the equalizer ran and its digits were kept, the
// estimate ends with "paths":[{"delay_ms","power_db"}...], the paths it saw,
// earliest first (delay behind the earliest, power over the strongest).
// With --frames, after those: "frames":[{"start_s","end_s","length","hex",
// "crc_ok","rotation","ax25":{"header","destination","source",
// "digipeaters","control","pid","info"}}] (frames whose check held, without
// the check; "ax25" with --frames ax25 when the bytes are an AX.25 frame;
// addresses as {"call","ssid","flag"}), "frames_valid", "frames_failed";
// with --frames psk31 "text" instead.
// carrier_lit and clock_lit are the fractions of strobes after which each
// lamp was lit (0 when there was no strobe). "score" (with --reference)
// holds aligned, ser, errors, compared, rotation, lag, skipped, and the
// resynchronising count resync_ser, resync_errors, resync_compared, slips.
// A failed file has "status", "receiver" and "error" instead of the run's fields. Texts
// that are not valid UTF-8 (a file name's bytes) have each invalid sequence
// replaced by U+FFFD.

#include <string>

#include "DemodJob.h"

std::string JsonSummary(const std::string& file, const TDemodSettings& settings, const TDemodOutcome& outcome);
