#pragma once
// The text of "talwnd --help".

#include <string_view>

namespace talwnd {

std::string_view usageText();

}  // namespace talwnd
