/*
 * Sends the summary to the history file as plain boxed text, each framed row set in by the margin.
 * Rows with texts get their sides here, while the rules and the empty row bring their own. The
 * lines gather in memory in call order, and the closing call writes them as one block.
 */
#include "report/history_file.h"

#include <string>

#include "report/frame_text.h"
#include "report/report_file.h"

namespace talwnd {
namespace {

void writeFramed(ReportFile& file, std::string_view inner) {
    writeReportLine(file, std::string(frameMargin) + std::string(inner));
}

// Label 10, captions 8, 10 and 11, and 3 blanks take 42 of 66 columns, so the right side lines up
// when the figures take 24.
void writeFigures(ReportFile& file, std::string_view label, const DirectionTexts& texts) {
    writeFramed(file, std::string(frameSide) + std::string(label) +
                          joinedFigures(texts, " Bytes: ", "  Aborts: ", "  Avg bps: ") + "   " +
                          std::string(frameSide));
}

}  // namespace

void appendHistoryBlock(TextConsole& console, const ReportTexts& texts, std::string_view date) {
    ReportFile file = openReportFile("talwnd.his", Step::openHistory, Step::writeHistory);
    // Changes the console, not the file; a failed open does not return, so the colour then stays
    // as it was.
    setColour(console, 4, 0, 0);
    writeReportLine(file, " ");
    writeReportLine(file, " ");
    writeFramed(file, dateBoxTopRule());
    writeFramed(file, std::string(frameSide) + "  " + std::string(date) + " " + std::string(frameSide));
    writeFramed(file, dateBoxJoinRule());
    writeFramed(file, std::string(frameSide) + std::string(titleRow()) + std::string(frameSide));
    writeFramed(file, doubleRule());
    writeFramed(file, emptyFrameRow());
    writeFigures(file, " Uploads: ", texts.uploads);
    writeFramed(file, emptyFrameRow());
    writeFigures(file, " Dnloads: ", texts.downloads);
    writeFramed(file, singleRule());
    writeFramed(file, emptyFrameRow());
    writeFigures(file, "   Total: ", texts.combined);
    writeFramed(file, doubleRule());
    writeFramed(file, emptyFrameRow());
    // The fixed text takes 48 columns, which leaves 18 for the two times.
    writeFramed(file, std::string(frameSide) + " Total Transfer Time: " + texts.uploadTime + " (Uploads) " +
                          texts.downloadTime + " (Downloads)   " + std::string(frameSide));
    writeFramed(file, emptyFrameRow());
    writeFramed(file, bottomRule());
    closeReportFile(file);
}

}  // namespace talwnd
