#pragma once
// The sample rates the program takes, Hz: the recording reader, the
// coherent receiver and the signal generator all hold to this range.
//
// I/Q from a radio comes faster (240 kHz to 10 MHz, 2.4 MHz most often):
// complex recordings are taken up to MaxIqSampleRate and brought down to
// the receivers' range by the decimating front end (audio/IqFrontEnd.h)
// before the coherent receiver sees them. Real recordings stay within
// MaxSampleRate: a sound card's rates.

inline constexpr double MinSampleRate = 4000.0;
inline constexpr double MaxSampleRate = 192000.0;
inline constexpr double MaxIqSampleRate = 20e6;
