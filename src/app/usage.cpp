/*
 * Supplies the help text as a view over one string literal, which lasts for the whole run, so the
 * caller has nothing to free and no copy is made.
 */
#include "app/usage.h"

namespace talwnd {

std::string_view usageText() {
    // The adjacent pieces join into one literal, so each screen line needs its own \n. The view
    // ends at the first null character, so a \0 inside the text would cut it short. The option
    // names must agree with requestOf, which accepts them in exactly this case and only as the
    // sole argument.
    return "Usage: talwnd [/H] [/A]\n"
           "       talwnd --help | -h | --version\n"
           "\n"
           "Reads the Bimodem transfer log bimodem.log in the current directory, adds up\n"
           "its uploads, downloads and aborted transfers, and shows the totals in a framed\n"
           "80 x 25 summary while it reads. Ctrl-C does not stop a run; kill (SIGTERM) or\n"
           "Ctrl-\\ does.\n"
           "\n"
           "Switches, in either case, recognised when the command line ends with one:\n"
           "  /H   append the summary as a plain-text block to talwnd.his\n"
           "  /A   append the summary screen in ANSI colours to talwnd.ans\n"
           "They act from the end of the command line towards the program name.\n"
           "\n"
           "When the environment variable CMDLINE is set, even to the empty text, it is\n"
           "read as the whole command line, program name first (CMDLINE=\"talwnd /H\"), and\n"
           "the arguments are ignored.\n"
           "\n"
           "Exit status: 0 after a normal run; 1 after a failure report, or when the\n"
           "standard output refused bytes for another reason than a closed pipe.\n"
           "\n"
           "  --help, -h   show this text and exit\n"
           "  --version    show the version and exit\n"
           "\n"
           "The manual tells more: man talwnd\n";
}

}  // namespace talwnd
