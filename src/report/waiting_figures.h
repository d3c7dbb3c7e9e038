#pragma once
// The refreshes of a display that is seen only when it is brought up to
// date (a terminal): each refresh waits for the next update, and most of
// those before it are passed over, with the proof that passing over them
// leaves the screen exactly as writing every one would.

#include "log/transfer_totals.h"
#include "report/screen_summary.h"
#include "text/text_console.h"

namespace talwnd {

// The refresh of these totals: the figures wait for writeWaitingFigures,
// which writes the last refresh. A waiting text is written early only when
// the next text of the same figure is shorter. That leaves the screen
// exactly as writing every refresh would: each text covers its field and
// the cells right after it, so the last text to cover a cell is one whose
// successor of the same figure is shorter, or one of the last refresh; the
// early write comes before every later text in the order of writing every
// refresh, and no text reaches the end of a row. Only the figures whose
// totals changed since the last refresh, and that are looked at
// (summary.lookedAt), are looked at.
void deferFigures(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals);

// Writes the refresh that waits, if any.
void writeWaitingFigures(TextConsole& console, ScreenSummary& summary);

}  // namespace talwnd
