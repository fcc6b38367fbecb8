#pragma once
// The window's messages for what went wrong, in Russian like the rest of
// its text. The libraries say their errors in the command line's English;
// the window tells them apart by their kind (the exception's type and the
// fault, system code or text it carries) and says each in its own words.
// Where a library gives no kind, only words of its own, the message says in
// Russian what failed and keeps the library's words as the detail.

#include <exception>
#include <stdexcept>
#include <string>

// An error the window says in its own words already (a file it cannot write).
class EWindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What to show for an error that ended a handler.
std::string ErrorText(const std::exception& error);

// What to show when the coherent receiver found no PSK signal; seen is its
// description of what it found instead.
std::string NoSignalText(const std::string& seen);
