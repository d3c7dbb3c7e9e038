/*
 * Sets the figure colour once, then has the figures written one by one from their exact values.
 */
#include "report/summary_figures.h"

namespace talwnd {

void writeFigures(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals) {
    setColour(console, figureColour, 0, 0);
    forEachFigure([&]<std::size_t f>() { writeFigure<f>(console, summary, exactValueOf<f>(totals, summary.averages)); });
}

}  // namespace talwnd
