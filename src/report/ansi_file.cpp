/*
 * Draws the summary row by row with cursor and colour sequences, so a row lands in place wherever
 * the line before left the cursor. The first line clears the display, and later rows rely on that
 * where they jump over blanks instead of writing spaces. The red set there carries on from row to
 * row, so a row that changes colour returns to red before its right side. The lines gather in the
 * report file's block until the closing call writes them.
 */
#include "report/ansi_file.h"

#include <string>

#include "report/frame_text.h"
#include "report/report_file.h"

namespace talwnd {
namespace {

// Escape sequences: select graphic rendition, cursor to a row, cursor
// forward, save and restore the cursor, erase the display.
constexpr std::string_view red = "\x1b[0;31m";
constexpr std::string_view brightYellow = "\x1b[1;33m";
constexpr std::string_view brightCyan = "\x1b[1;36m";
// Leaves the cursor where it was and draws nothing.
constexpr std::string_view saveRestore = "\x1b[s\x1b[u";
constexpr std::string_view toMargin = "\x1b[5C";

std::string toRow(int row) { return "\x1b[" + std::to_string(row) + "H"; }

// The margin leads from column 1 to 6 for the left side; 66 columns on from column 7 comes the
// right side, at 73.
std::string emptyRow(int row) {
    return toRow(row) + std::string(toMargin) + std::string(frameSide) + "\x1b[66C" + std::string(frameSide);
}

// The label shows 10 columns, the captions 8, 9 and 10, the last blanks 5: 42 of 66, so the right
// side lines up when the figures take 24.
std::string figuresRow(int row, std::string_view label, const DirectionTexts& texts) {
    return toRow(row) + std::string(toMargin) + std::string(frameSide) + std::string(label) +
           joinedFigures(texts, " \x1b[0;33mBytes: \x1b[1m", " \x1b[0;33mAborts: \x1b[1m",
                         " \x1b[0;33mAvg bps: \x1b[1m") +
           "     " + std::string(red) + std::string(frameSide);
}

}  // namespace

void appendAnsiScreen(const ReportTexts& texts, std::string_view date) {
    ReportFile file = openReportFile("talwnd.ans", Step::openAnsi, Step::writeAnsi);
    const std::string_view topRule = dateBoxTopRule();  // split by a save and restore after 8 × ═
    const std::string side(frameSide);
    writeReportLine(file, "\x1b[40m\x1b[2J\x1b[2H\x1b[3H" + std::string(toMargin) + std::string(red) +
                              std::string(topRule.substr(0, 9)) + std::string(saveRestore) +
                              std::string(topRule.substr(9)));
    // Two blanks, ten date characters and one blank fill the date box's 13 columns.
    writeReportLine(file, toRow(4) + std::string(toMargin) + side + "  " + std::string(brightYellow) +
                              std::string(date) + " " + std::string(red) + side);
    writeReportLine(file, toRow(5) + std::string(toMargin) + std::string(dateBoxJoinRule()));
    // One blank, the title's 14 characters and a jump of 51 make up the 66 columns.
    writeReportLine(file, toRow(6) + std::string(toMargin) + side + " " + std::string(brightCyan) +
                              std::string(title) + "\x1b[51C" + std::string(red) + side);
    writeReportLine(file, toRow(7) + std::string(saveRestore) + std::string(toMargin) + std::string(doubleRule()));
    writeReportLine(file, emptyRow(8));
    writeReportLine(file, figuresRow(9, " \x1b[33mUploads: \x1b[1m", texts.uploads));
    writeReportLine(file, emptyRow(10));
    writeReportLine(file, figuresRow(11, " \x1b[33mDnloads: \x1b[1m", texts.downloads));
    writeReportLine(file, toRow(12) + std::string(toMargin) + std::string(singleRule()));
    writeReportLine(file, emptyRow(13));
    writeReportLine(file, figuresRow(14, "   \x1b[33mTotal: \x1b[1m", texts.combined));
    writeReportLine(file, toRow(15) + std::string(toMargin) + std::string(doubleRule()));
    writeReportLine(file, emptyRow(16));
    writeReportLine(file, toRow(17) + std::string(toMargin) + side + " " + std::string(brightCyan) +
                              "Total Transfer Time: \x1b[33m" + texts.uploadTime + " \x1b[36m(Uploads) \x1b[33m" +
                              texts.downloadTime + " \x1b[36m(Downloads)   " + std::string(red) + side);
    writeReportLine(file, emptyRow(18));
    writeReportLine(file, toRow(19) + std::string(toMargin) + std::string(bottomRule()));
    // Leaves the cursor below the frame and resets the colours, so that later text is not red.
    writeReportLine(file, "\x1b[20H\x1b[21H\x1b[22H\x1b[23H\x1b[0m");
    closeReportFile(file);
}

}  // namespace talwnd
