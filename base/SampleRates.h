#pragma once
// The sample rates the program takes, Hz: the recording reader, the
// coherent receiver and the signal generator all hold to this range.

inline constexpr double MinSampleRate = 4000.0;
inline constexpr double MaxSampleRate = 192000.0;
