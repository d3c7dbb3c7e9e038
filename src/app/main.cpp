// talwnd: the transfer log summary. Takes no arguments; the report switches
// come from the CMDLINE environment variable. Exits with status 0 in every
// case, after a failure report too.

#include <unistd.h>

#include "base/failure.h"
#include "app/failure_report.h"
#include "app/run.h"
#include "text/console_output.h"
#include "text/text_console.h"

int main() {
    using namespace talwnd;
    static ConsoleOutput output;
    openConsoleOutput(output);
    TextConsole console;
    console.output = &output;
    console.screenBypassed = output.kind == OutputKind::redirected;
    try {
        run(console, environ);
    } catch (const Failure& failure) {
        reportFailure(console, failure);
    }
    closeConsoleOutput(console);
    return 0;
}
