#include "app/usage.h"

#include "text/diagnostic.h"

namespace talwnd {

std::string_view usageText() {
    return "Usage: talwnd [--follow | -f] [--json] [--] [/H] [/A]\n"
           "       talwnd --help | -h | --version\n"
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
           "\n"
           "  --help, -h   show this text and exit\n"
           "  --version    show the version, copyright and licence and exit\n"
           "  --follow, -f read the log to its end, then keep the summary live as lines\n"
           "               are appended, through rotation and truncation\n"
           "  --json       write the totals as one JSON object at the end instead of the\n"
           "               summary, each figure's value and its text in the report files\n"
           "\n"
           "The manual tells more: man talwnd\n";
}

void reportUsageError(const UsageError& error) {
    // No default: a fault without its text is a compiler warning.
    const std::string_view reason = [&] {
        switch (error.fault) {
            case UsageFault::unknownOption: return "unknown option";
            case UsageFault::optionWithValue: return "options take no value";
            case UsageFault::optionAfterOperand: return "options go before the other arguments";
        }
        return "";
    }();
    writeDiagnostic({reason, ": '", error.argument, "'; see 'talwnd --help'"});
}

}  // namespace talwnd
