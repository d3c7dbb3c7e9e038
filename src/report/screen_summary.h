#pragma once
// The summary the user watches during a run: a red double-line frame with
// today's date, the title and the labels, drawn once, and sixteen yellow
// figures inside it, rewritten after every completed transfer.

#include <string_view>

#include "log/transfer_totals.h"
#include "text/text_console.h"

namespace talwnd {

// Rows 1 to 19 of a freshly cleared screen, from row 1, column 1; the cursor
// ends in column 1 of row 20. `date` is today's date text (ten characters).
void drawFrame(TextConsole& console, std::string_view date);

// Every figure at its place, in yellow; the cursor ends in column 1 of row
// 18. A figure too wide for its field covers what follows it.
void refreshFigures(TextConsole& console, const TransferTotals& totals);

}  // namespace talwnd
