#pragma once
// A screen model with the summary's frame drawn, and totals to show in it,
// for the tests of what the summary writes.

#include "log/transfer_totals.h"
#include "text/text_console.h"

namespace talwnd::testing {

// A cleared console with the frame drawn for 03-07-1991.
TextConsole framedConsole();
// Totals with every figure of a different length: a byte total beyond 32
// bits, wrapped as the program keeps it.
TransferTotals sampleTotals();

}  // namespace talwnd::testing
