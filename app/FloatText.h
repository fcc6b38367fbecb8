#pragma once
// Conversion of a field's text to a number, always with "." as the decimal
// separator whatever the system's locale.

#include <stdexcept>
#include <string>
#include <string_view>

// Raised for a text that is not a number: "'%s' is not a valid floating point value".
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(std::string_view text)
      : std::runtime_error("'" + std::string(text) + "' is not a valid floating point value"), Text_(text) {}
  const std::string& Text() const noexcept { return Text_; }  // the text refused

 private:
  std::string Text_;
};

// Accepts blanks around an optional sign, digits with at most one point
// (at least one digit in all) and an optional exponent (e or E, optional
// sign, digits). Anything else (empty, letters, a comma, hexadecimal forms,
// "inf", "nan", a value beyond the double range) raises EConvertError.
double StrToFloat(std::string_view text);
