#pragma once
// The program's options, one row each: the parser, the usage text and the
// display's choice in main all read this table.

#include <span>

#include "app/display_kinds.h"
#include "cmdline/options.h"

namespace talwnd {

struct ProgramOptions {
    bool help = false;
    bool version = false;
    bool follow = false;
    // The kind of display an output option asks for (its follow's kind is
    // its `followed`); none where the standard output decides.
    const DisplayKind* output = nullptr;
    // The arguments after the options.
    std::span<const char* const> operands;
};

using ProgramOption = OptionRow<ProgramOptions, DisplayKind>;

inline constexpr ProgramOption programOptions[] = {
    {.name = "--help", .shortName = "-h", .usage = "show this text and exit\n", .withoutRun = true,
     .flag = &ProgramOptions::help},
    {.name = "--version",
     .usage = "show the version, copyright and licence and exit\n",
     .withoutRun = true,
     .flag = &ProgramOptions::version},
    {.name = "--follow",
     .shortName = "-f",
     .usage = "read the log to its end, then keep the summary live as lines\n"
              "are appended, through rotation and truncation\n",
     .flag = &ProgramOptions::follow},
    {.name = "--json",
     .usage = "write the totals as one JSON object at the end instead of the\n"
              "summary, each figure's value and its text in the report files\n",
     .output = &jsonKind},
};

inline ParsedArguments<ProgramOptions> parseProgramArguments(std::span<const char* const> arguments) {
    return parseArguments<ProgramOptions, DisplayKind>(programOptions, arguments);
}

}  // namespace talwnd
