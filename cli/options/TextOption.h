#pragma once
// Both tools take every option's value as text first and check it later
// through the shared value readers (OptionValue.h), so that a bad value is
// refused in one voice whatever the option. This registers such an option.

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

// --name TYPE: the value typed goes to `into` as it is.
inline CLI::Option* AddTextOption(CLI::App& app, const char* name, const char* type, std::optional<std::string>& into,
                                  const char* help) {
  return app.add_option_function<std::string>(name, [&into](const std::string& v) { into = v; }, help)
      ->type_name(type);
}
