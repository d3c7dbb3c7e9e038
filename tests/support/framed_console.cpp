/*
 * Returns a fresh console and hand-filled totals by value, so the tests share no state through
 * them.
 */
#include "support/framed_console.h"

#include "report/summary_frame.h"

namespace talwnd::testing {

TextConsole framedConsole() {
    TextConsole console;
    clearScreen(console);
    drawFrame(console, "03-07-1991");
    return console;
}

TransferTotals sampleTotals() {
    TransferTotals totals;
    totals.uploads = {3, 12345, 1, 4951.5, 12, 7};
    totals.downloads = {1234, 2147483647, 20, 2345.5 * 1234, 65, 59};
    // Not computed from the two byte counts, so change all three together.
    totals.totalBytes = -2147471304;  // the sum, modulo 2^32
    return totals;
}

}  // namespace talwnd::testing
