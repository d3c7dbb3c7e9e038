/*
 * Redraws the screen's figures from the totals, reusing the averages and texts the summary
 * remembers.
 */
#include "report/screen_summary.h"

namespace talwnd {

void writeFigures(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals) {
    setColour(console, figureColour, 0, 0);
    // An unchanged figure is still written; only remaking its text is spared.
    forEachScreenFigure(
        [&]<std::size_t f>() { writeFigure<f>(console, summary, exactValueOf<f>(totals, summary.averages)); });
}

}  // namespace talwnd
