#pragma once
// The text of "talwnd --help", made from the program's options, and the
// line that points to it after a usage error.

#include <string_view>

#include "cmdline/options.h"

namespace talwnd {

std::string_view usageText();

// "talwnd: unknown option: '--bogus'; see 'talwnd --help'" on standard
// error, naming the argument, quoted as the shell reads it back and cut
// to fit the line, and what is wrong with it.
void reportUsageError(const UsageError& error);

}  // namespace talwnd
