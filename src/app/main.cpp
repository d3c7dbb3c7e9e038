// talwnd: the transfer log summary. Takes no arguments; the report switches
// come from the CMDLINE environment variable. Exits with status 0 in every
// case, after a failure report too.

#include <unistd.h>

#include "app/failure_report.h"
#include "app/run.h"
#include "base/failure.h"
#include "report/figure_showing.h"
#include "text/display.h"
#include "text/stream_display.h"
#include "text/terminal_display.h"
#include "text/text_console.h"

int main() {
    using namespace talwnd;
    // The display, decided once for the whole run: the terminal where the
    // standard output is one, else the redirected stream. Both are large.
    static TerminalDisplay terminal;
    static StreamDisplay stream;
    TextConsole console;
    const FigureShowing* showing = &figuresOnStream;
    if (::isatty(1) == 1) {
        openTerminalDisplay(console, terminal, 0, 1);
        showing = &figuresOnTerminal;
    } else {
        openStreamDisplay(console, stream, 1);
    }
    try {
        run(console, *showing, environ);
    } catch (const Failure& failure) {
        reportFailure(console, failure);
    }
    closeDisplay(console);
    return 0;
}
