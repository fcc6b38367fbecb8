#pragma once
// The value readers both tools share, so that both refuse a bad value in one
// voice: "OPTION VALUE: not allowed; give ALLOWED". Each tool first takes its
// options as texts, then builds its job from them through these readers.
//
// Two number forms exist. The strict form (ParseRealOption, ParseWholeOption)
// is the whole text as the value: no spaces, no '+', no hexadecimal, no
// locale. The field form (ParseFieldOption) is how the window reads its
// number fields (blanks around, a sign, a point, an exponent), for the
// values korvane-demod hands to the window's run as text.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Throws std::invalid_argument: "OPTION VALUE: not allowed; give ALLOWED"
// (an empty value, or one with spaces, in quotes; other characters that
// would not show as they are, such as a line end, written as \n, \t, \xHH).
[[noreturn]] void RefuseOptionValue(std::string_view option, std::string_view text, std::string_view allowed);

// A finite decimal number (point, optional exponent) from min to max.
double ParseRealOption(std::string_view option, std::string_view text, double min, double max, std::string_view allowed);

// The same, above min (min itself refused) and at most max.
double ParseRealAboveOption(std::string_view option, std::string_view text, double min, double max,
                            std::string_view allowed);

// A whole number of decimal digits (a minus sign only where min < 0) from min to max.
std::int64_t ParseWholeOption(std::string_view option, std::string_view text, std::int64_t min, std::int64_t max,
                              std::string_view allowed);
std::uint64_t ParseUnsignedOption(std::string_view option, std::string_view text, std::string_view allowed);

// One of the given words, returned as its index.
std::size_t ParseWordOption(std::string_view option, std::string_view text, std::initializer_list<std::string_view> words,
                            std::string_view allowed);

// A number as the window reads its fields (StrToFloat): any finite value.
double ParseFieldOption(std::string_view option, std::string_view text, std::string_view allowed);

// A file name: anything but empty.
void CheckFileNameOption(std::string_view option, std::string_view text, std::string_view allowed);

// What a tool prints on stderr for a usage error: "PROGRAM: MESSAGE" and a
// line saying where to look.
std::string UsageErrorText(std::string_view program, std::string_view message);
