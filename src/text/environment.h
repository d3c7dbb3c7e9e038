#pragma once
// Lookup of one environment variable by its exact name.

#include <optional>
#include <string_view>

namespace talwnd {

// The value of the first entry of `environment` (a null-terminated array of
// "NAME=value" entries, such as `environ`) whose name is exactly `name`,
// case included; none where there is no such entry. The value may be empty
// and may hold "=". An empty name, or one holding a space or "=", ends the
// run with "Illegal function call".
std::optional<std::string_view> findEnvironmentValue(const char* const* environment, std::string_view name);

// The same, with the empty text where the variable is not set.
std::string_view environmentValue(const char* const* environment, std::string_view name);

}  // namespace talwnd
