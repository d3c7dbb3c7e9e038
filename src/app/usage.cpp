#include "app/usage.h"

#include <algorithm>
#include <string>

#include "app/program_options.h"
#include "text/diagnostic.h"
#include "text/shell_quote.h"

namespace talwnd {
namespace {

// An option's names as the usage text gives them: "--follow" and "-f"
// joined by `between`, a value named after its "=".
std::string namesOf(const ProgramOption& option, std::string_view between) {
    std::string names(option.name);
    if (option.value) names.append("=").append(option.valueName);
    if (!option.shortName.empty()) names.append(between).append(option.shortName);
    return names;
}

// "Usage: talwnd [--follow | -f] [--json] [--] [/H] [/A]": each option of a
// run in its brackets, the output options in one pair, since one of them at
// most is given; then the options answered without a run.
std::string synopsis() {
    std::string run = "Usage: talwnd";
    std::string outputs;
    std::string withoutRun;
    const auto add = [](std::string& alternatives, const ProgramOption& option) {
        if (!alternatives.empty()) alternatives += " | ";
        alternatives += namesOf(option, " | ");
    };
    for (const ProgramOption& option : programOptions) {
        if (option.withoutRun) add(withoutRun, option);
        else if (option.output) add(outputs, option);
        else run += " [" + namesOf(option, " | ") + "]";
    }
    if (!outputs.empty()) run += " [" + outputs + "]";
    return run + " [--] [/H] [/A]\n       talwnd " + withoutRun + "\n";
}

// Each option's names, then its usage lines in a column of their own.
std::string optionList() {
    std::size_t column = 0;
    for (const ProgramOption& option : programOptions) column = std::max(column, namesOf(option, ", ").size() + 1);
    std::string list;
    for (const ProgramOption& option : programOptions) {
        std::string names = namesOf(option, ", ");
        names.resize(column, ' ');
        list += "  " + names;
        const std::string_view lines = option.usage;
        for (std::size_t start = 0; start < lines.size();) {
            const std::size_t end = lines.find('\n', start) + 1;
            if (start != 0) list.append(2 + column, ' ');
            list += lines.substr(start, end - start);
            start = end;
        }
    }
    return list;
}

}  // namespace

std::string_view usageText() {
    static const std::string text =
        synopsis() +
        "\n"
        "Reads the Bimodem transfer log bimodem.log in the current directory, adds up\n"
        "its uploads, downloads and aborted transfers, and shows the totals in a framed\n"
        "80 x 25 summary while it reads. Ctrl-C does not stop a run; kill (SIGTERM) or\n"
        "Ctrl-\\ does. With --follow, Ctrl-C, kill or q on the terminal ends it.\n"
        "\n"
        "Switches, in either case, recognised when the command line ends with one:\n"
        "  /H   append the summary as a plain-text block to talwnd.his\n"
        "  /A   append the summary screen in ANSI colours to talwnd.ans\n"
        "They act from the end of the command line towards the program name.\n"
        "\n"
        "Options come first, up to the first argument that does not begin with \"-\";\n"
        "a lone \"--\" ends them. The command line of the switches is \"talwnd\" and the\n"
        "arguments after the options. When the environment variable CMDLINE is set,\n"
        "even to the empty text, it is read as that whole command line instead,\n"
        "program name first (CMDLINE=\"talwnd /H\"); options are still read from the\n"
        "arguments.\n"
        "\n"
        "Exit status: 0 after a normal run; 1 after a failure report, when memory ran\n"
        "out, or when the standard output refused bytes for another reason than a\n"
        "closed pipe; 2 after a usage error.\n"
        "\n" +
        optionList() +
        "\n"
        "The manual tells more: man talwnd\n";
    return text;
}

void reportUsageError(const UsageError& error) {
    // No default: a fault without its text is a compiler warning.
    const std::string_view reason = [&] {
        switch (error.fault) {
            case UsageFault::unknownOption: return "unknown option";
            case UsageFault::optionWithValue: return "options take no value";
            case UsageFault::valueMissing: return "option needs a value";
            case UsageFault::givenTwice: return "option given twice";
            case UsageFault::secondOutput: return "only one output option may be given";
            case UsageFault::optionAfterOperand: return "options go before the other arguments";
        }
        return "";
    }();
    // Quoted, so that the line stays one whatever the argument's bytes, and
    // cut before the pointer to --help is.
    constexpr std::string_view pointer = "; see 'talwnd --help'";
    char argument[diagnosticCapacity];
    const std::size_t quoted = shellQuoted(error.argument, argument, diagnosticRoomBeside({reason, ": ", pointer}));
    writeDiagnostic({reason, ": ", std::string_view(argument, quoted), pointer});
}

}  // namespace talwnd
