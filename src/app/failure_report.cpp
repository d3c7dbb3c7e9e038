/*
 * Turns a failure into text written through the console at its cursor, with the step's number as a
 * hex location. The display is updated first, so the report follows everything written before it,
 * and again at the end.
 */
#include "app/failure_report.h"

#include "text/display.h"

namespace talwnd {

ShortText locationText(Step step) {
    constexpr char digits[] = "0123456789ABCDEF";
    const auto value = static_cast<std::uint32_t>(step);
    ShortText text;
    // Takes four bits at a time from the top; the colon follows the fourth digit, so 0x0003001A
    // gives "0003:001A".
    for (int shift = 28; shift >= 0; shift -= 4) {
        text.append(digits[(value >> shift) & 0xF]);
        if (shift == 16) text.append(':');
    }
    return text;
}

void reportFailure(TextConsole& console, const Failure& failure) {
    updateDisplay(console);
    continueBelowSummary(console);  // on a small terminal, below the summary rather than off screen
    lineEnd(console);
    writeText(console, failureTextOf(failure.text));
    writeText(console, " in ");
    writeText(console, "module ");
    writeText(console, "TALWND10");
    writeText(console, " at address ");
    writeText(console, locationText(failure.step).view());
    lineEnd(console);
    if (keyWaitPossible(console)) {
        lineEnd(console);
        writeText(console, "Hit any key to return to system");
        awaitKeyPress(console);
        lineEnd(console);
    }
    updateDisplay(console);
}

}  // namespace talwnd
