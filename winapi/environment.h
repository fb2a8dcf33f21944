// The process environment in UTF-8: variables, the expansion of "%NAME%"
// parts, and the search path for a program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace karvo::win {

// GetEnvironmentVariable: nothing when the variable is not set.
std::optional<std::string> EnvironmentVariable(std::string_view name);

// ExpandEnvironmentStrings: every "%NAME%" of a set variable replaced by its
// value (the others stay as they are); "" when the call fails.
std::string ExpandEnvironment(std::string_view text);

// SearchPath with the system's search order: the full path of `file_name`
// (with `extension`, such as ".exe", when it has none); "" when not found.
std::string SearchPathFor(std::string_view file_name, std::string_view extension = "");

}  // namespace karvo::win
