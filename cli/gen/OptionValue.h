#pragma once
// Strict reading of command-line values: the whole text must be the value,
// with no spaces, signs where none belong, hexadecimal or locale-dependent
// forms, and a refusal says what the option allows.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Throws std::invalid_argument: "OPTION VALUE: not allowed; give ALLOWED"
// (an empty value, or one with spaces, in quotes).
[[noreturn]] void RefuseOptionValue(std::string_view option, std::string_view text, std::string_view allowed);

// A finite decimal number (point, optional exponent) from min to max.
double ParseRealOption(std::string_view option, std::string_view text, double min, double max, std::string_view allowed);

// A whole number of decimal digits (a minus sign only where min < 0) from min to max.
std::int64_t ParseWholeOption(std::string_view option, std::string_view text, std::int64_t min, std::int64_t max,
                              std::string_view allowed);
std::uint64_t ParseUnsignedOption(std::string_view option, std::string_view text, std::string_view allowed);

// One of the given words, returned as its index.
std::size_t ParseWordOption(std::string_view option, std::string_view text, std::initializer_list<std::string_view> words,
                            std::string_view allowed);
