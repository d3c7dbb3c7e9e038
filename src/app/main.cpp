// talwnd: the transfer log summary. The options come from the arguments; the
// report switches from the CMDLINE environment variable, or from the
// arguments after the options where it is not set. Exits with status 2 after
// a usage error; 1 after a failure report, when memory ran out, and when the
// standard output refused bytes for another reason than a closed pipe; else
// 0.

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <span>
#include <string_view>

#include "app/display_kinds.h"
#include "app/program_options.h"
#include "app/run.h"
#include "app/usage.h"
#include "base/failure.h"
#include "text/diagnostic.h"
#include "text/display.h"
#include "text/display_output.h"
#include "text/environment.h"
#include "text/full_write.h"
#include "text/terminal_signals.h"
#include "text/text_console.h"

// The build passes the version that CMakeLists.txt gives the project.
#ifndef TALWND_VERSION
#error "TALWND_VERSION is not defined"
#endif

namespace {

// Where the C++ runtime could not set up its emergency pool for exceptions
// (the address space nearly full at start), throwing std::bad_alloc would
// itself need memory, and the runtime would terminate. So memory is put
// aside first thing: the first refused allocation frees it and throws, and
// the exception takes its room; main's catch then ends the run as after any
// shortage, through the display's one close path. A later refusal (after
// one that the run got over, a helper's) has the runtime's pool alone.
constexpr std::string_view memoryExhausted = "memory exhausted";
// A page: far more than the exception takes, and too big for the C
// library's caches of small blocks, so that its room serves any size.
constexpr std::size_t memoryReserveSize = 4096;
// Atomic: a helper thread's refusal may meet the run's.
std::atomic<void*> memoryReserve = nullptr;

[[noreturn]] void freeReserveAndThrow() {
    std::free(memoryReserve.exchange(nullptr));
    throw std::bad_alloc();
}

// Before anything touches the console or a file.
int printed(std::string_view text) {
    if (talwnd::writeAll(STDOUT_FILENO, text.data(), text.size())) return 0;
    return talwnd::reportRefusedOutput(errno) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace talwnd;
    // No display is open yet: nothing to give back.
    void* const reserve = std::malloc(memoryReserveSize);
    if (reserve == nullptr) {
        writeDiagnostic({memoryExhausted});
        return 1;
    }
    memoryReserve = reserve;
    std::set_new_handler(freeReserveAndThrow);
    // argv[0] is the name, and may be missing.
    const std::size_t count = argc > 0 ? static_cast<std::size_t>(argc - 1) : 0;
    const std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0), count);
    const ParsedArguments parsed = parseProgramArguments(arguments);
    if (parsed.usageError) {
        reportUsageError(*parsed.usageError);
        return 2;
    }
    const ProgramOptions& options = parsed.options;
    if (options.help) return printed(usageText());
    // The copyright and licence lines as the GNU coding standards have them,
    // with those of LICENSE.
    if (options.version)
        return printed("talwnd " TALWND_VERSION "\n"
                       "Copyright (C) 2026 the talwnd authors\n"
                       "License MIT: the MIT License <https://opensource.org/licenses/MIT>.\n"
                       "This is free software: you are free to change and redistribute it.\n"
                       "There is NO WARRANTY, to the extent permitted by law.\n");
    // The display, decided once for the whole run: the output asked for;
    // else the terminal where the standard output is one, text alone where
    // TERM says it is dumb, else the redirected stream; each of them
    // following the log where asked.
    const DisplayKind& shown = options.output                                ? *options.output
                               : ::isatty(STDOUT_FILENO) != 1                ? streamKind
                               : environmentValue(environ, "TERM") == "dumb" ? dumbTerminalKind
                                                                             : terminalKind;
    const DisplayKind& kind = options.follow ? *shown.followed : shown;
    TextConsole console;
    kind.open(console);
    int status = 0;
    bool memoryRanOut = false;
    try {
        run(console, kind, environ, options.operands);
    } catch (const Failure& failure) {
        // SIGTERM ends the run again while the report waits for a key.
        stopFollowOnRequest();
        kind.reportFailure(console, failure);
        status = 1;
    } catch (const std::bad_alloc&) {
        // No failure report and no key wait: the run ends at once. The
        // display closes as after any run, the terminal given back first.
        memoryRanOut = true;
        status = 1;
    }
    const int refusal = closeDisplay(console);
    if (memoryRanOut) writeDiagnostic({memoryExhausted});
    if (reportRefusedOutput(refusal)) status = 1;
    return status;
}
