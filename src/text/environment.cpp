/*
 * Scans the entries in order and returns a view into the matching one, valid only while that
 * entry's string lives.
 */
#include "text/environment.h"

#include "base/failure.h"

namespace talwnd {

std::optional<std::string_view> findEnvironmentValue(const char* const* environment, std::string_view name) {
    // Without this check, "A=B" would match the entry "A=B=c" and give "c".
    if (name.empty() || name.find_first_of(" =") != std::string_view::npos)
        fail(FailureText::illegalFunctionCall, Step::environment);
    if (environment == nullptr) return std::nullopt;
    for (; *environment != nullptr; ++environment) {
        const std::string_view entry = *environment;
        // The size test keeps the index in range; "PATH" passes over "PATHEXT=x", whose character
        // 4 is "E".
        if (entry.size() > name.size() && entry[name.size()] == '=' && entry.starts_with(name))
            return entry.substr(name.size() + 1);
    }
    return std::nullopt;
}

std::string_view environmentValue(const char* const* environment, std::string_view name) {
    return findEnvironmentValue(environment, name).value_or(std::string_view{});
}

}  // namespace talwnd
