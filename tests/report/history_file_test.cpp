/*
 * Checks the history block and the coloured screen byte for byte against copies laid out here by
 * hand. Sample texts are put at the figures they stand for, the report code appends them to its
 * file, and the file is read back and compared. The same texts go into the expected copy, so only
 * layout, frames and colours are under test, not the making of figures. The files are opened by
 * bare name, so each test sets up its scratch directory before it writes.
 */
#include "report/history_file.h"

#include <gtest/gtest.h>

#include <string>

#include "report/ansi_file.h"
#include "support/scratch_directory.h"

namespace talwnd {
namespace {

using testing::readFile;
using testing::ScratchDirectory;

std::string times(int count, std::string_view piece) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// Code page 437 frame characters.
const std::string tl = "\xC9", eq = "\xCD", tr = "\xBB", vl = "\xBA", lj = "\xCC", bj = "\xCA", rj = "\xB9",
                  sl = "\xC7", hl = "\xC4", sr = "\xB6", bl = "\xC8", br = "\xBC";

// The texts of one line of figures, and all the texts a report shows.
struct LineTexts {
    std::string transfers;
    std::string bytes;
    std::string aborts;
    std::string average;
};

struct ShownTexts {
    LineTexts uploads;
    LineTexts downloads;
    LineTexts combined;
    std::string uploadTime;
    std::string downloadTime;
};

// The leading blanks belong to the texts, as the layout adds no padding of its own: transfers take
// 5 characters, bytes 9, aborts 3 and averages 7. The download time shows 326 seconds because
// seconds are not limited to 59.
ShownTexts sampleTexts() {
    return {{"   17", "  3607260", "  1", " 1501.6"},
            {"   20", "  3068030", "  2", " 1582.9"},
            {"   37", "  6675290", "  3", " 1542.3"},
            "    32:47",
            "   28:326"};
}

// The report texts that are to show `shown`, each at the figure it stands for.
ReportTexts reportTexts(const ShownTexts& shown) {
    ReportTexts texts;
    // Texts are stored by figure, not by place on the line, so a report that looks up the wrong
    // figure shows a wrong text and the comparison fails.
    const auto put = [&](FigureValue value, const std::string& text) { texts.padded[figureShowing(value)] = text; };
    const auto putLine = [&](const LineTexts& line, FigureValue transfers, FigureValue bytes, FigureValue aborts,
                             FigureValue average) {
        put(transfers, line.transfers);
        put(bytes, line.bytes);
        put(aborts, line.aborts);
        put(average, line.average);
    };
    putLine(shown.uploads, shows(Total::uploadTransfers), shows(Total::uploadBytes), shows(Total::uploadAborts),
            averageOf(Direction::upload));
    putLine(shown.downloads, shows(Total::downloadTransfers), shows(Total::downloadBytes),
            shows(Total::downloadAborts), averageOf(Direction::download));
    // The combined line mixes three kinds of figure: transfers and aborts are sums of the two
    // directions, the bytes are a total of their own, and the average is the mean of the two
    // averages.
    putLine(shown.combined, sumOf(Total::uploadTransfers, Total::downloadTransfers), shows(Total::totalBytes),
            sumOf(Total::uploadAborts, Total::downloadAborts), meanOfAverages);
    // Minutes and seconds form one text, which is kept at the figure of the minutes.
    put(shows(Total::uploadMinutes), shown.uploadTime);
    put(shows(Total::downloadMinutes), shown.downloadTime);
    return texts;
}

// Builds the block with the small date box standing on the wide one. The date box is 13 wide
// inside (two blanks, ten characters of date, one blank), and 13 + 1 + 52 gives the 66 of the wide
// box, so the joint falls under the date box's right edge.
std::string expectedHistoryBlock(const ShownTexts& t, const std::string& date) {
    const std::string empty = "     " + vl + std::string(66, ' ') + vl;
    const std::string lines[] = {
        " ",
        " ",
        "     " + tl + times(13, eq) + tr,
        "     " + vl + "  " + date + " " + vl,
        "     " + lj + times(13, eq) + bj + times(52, eq) + tr,
        "     " + vl + " Tallowind V1.0" + std::string(51, ' ') + vl,
        "     " + lj + times(66, eq) + rj,
        empty,
        "     " + vl + " Uploads: " + t.uploads.transfers + " Bytes: " + t.uploads.bytes + "  Aborts: " +
            t.uploads.aborts + "  Avg bps: " + t.uploads.average + "   " + vl,
        empty,
        "     " + vl + " Dnloads: " + t.downloads.transfers + " Bytes: " + t.downloads.bytes + "  Aborts: " +
            t.downloads.aborts + "  Avg bps: " + t.downloads.average + "   " + vl,
        "     " + sl + times(66, hl) + sr,
        empty,
        "     " + vl + "   Total: " + t.combined.transfers + " Bytes: " + t.combined.bytes + "  Aborts: " +
            t.combined.aborts + "  Avg bps: " + t.combined.average + "   " + vl,
        "     " + lj + times(66, eq) + rj,
        empty,
        "     " + vl + " Total Transfer Time: " + t.uploadTime + " (Uploads) " + t.downloadTime +
            " (Downloads)   " + vl,
        empty,
        "     " + bl + times(66, eq) + br,
    };
    std::string block;
    for (const std::string& line : lines) block += line + "\r\n";
    return block;
}

// The second call must leave the first block untouched and add an equal one behind it.
TEST(HistoryFile, AppendsTheBoxedBlock) {
    ScratchDirectory scratch;
    TextConsole console;
    const ReportTexts texts = reportTexts(sampleTexts());
    appendHistoryBlock(console, texts, "12-20-2026");
    const std::string block = expectedHistoryBlock(sampleTexts(), "12-20-2026");
    EXPECT_EQ(readFile("talwnd.his"), block);
    // The call also leaves its mark on the console: the foreground colour is 4 afterwards.
    EXPECT_EQ(console.screen.foreground, 4);
    appendHistoryBlock(console, texts, "12-20-2026");
    EXPECT_EQ(readFile("talwnd.his"), block + block);
}

TEST(HistoryFile, LinesAre73ColumnsWideAtTheMinimumWidths) {
    ScratchDirectory scratch;
    TextConsole console;
    appendHistoryBlock(console, reportTexts(sampleTexts()), "01-01-2000");
    const std::string file = readFile("talwnd.his");
    std::size_t start = 0;
    int line = 0;
    for (std::size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2, ++line) {
        const std::size_t width = end - start;
        // The first two lines are a single blank each. The date box takes 5 + 1 + 13 + 1 = 20
        // columns, and from its joint with the wide box on, each line takes 5 + 1 + 66 + 1 = 73.
        if (line < 2) EXPECT_EQ(width, 1u);
        else if (line < 4) EXPECT_EQ(width, 20u) << "line " << line + 1;
        else EXPECT_EQ(width, 73u) << "line " << line + 1;
    }
    EXPECT_EQ(line, 19);
}

// Nothing is cut to fit: a wider text pushes the right frame outwards on its own line only. The
// upload line grows by 2 for the bytes and 2 for the average, to 77 columns, and the time line by
// 3, to 76.
TEST(HistoryFile, WiderTextsWidenTheirLines) {
    ScratchDirectory scratch;
    TextConsole console;
    ShownTexts texts = sampleTexts();
    texts.uploads.bytes = " 2147483647";
    texts.uploads.average = " 123456.7";
    texts.downloadTime = " 1234567:117";
    appendHistoryBlock(console, reportTexts(texts), "12-20-2026");
    EXPECT_EQ(readFile("talwnd.his"), expectedHistoryBlock(texts, "12-20-2026"));
}

// The widest text each figure can have: 23 characters for a floating-point
// figure, 11 for a byte count, a time of two such figures.
TEST(HistoryFile, TheWidestTextsFitOneBlock) {
    ScratchDirectory scratch;
    TextConsole console;
    // These are 23 characters, so a time of two such figures and a colon takes 47, and the time
    // line with two of them reaches 149 columns.
    const std::string widest = "-1.234567890123456D+308";
    const LineTexts line{widest, "-2147483648", widest, widest};
    const ShownTexts texts{line, line, line, widest + ":" + widest, widest + ":" + widest};
    appendHistoryBlock(console, reportTexts(texts), "12-20-2026");
    EXPECT_EQ(readFile("talwnd.his"), expectedHistoryBlock(texts, "12-20-2026"));
    // The history block is compared in full, the screen only by a lower bound on its size.
    appendAnsiScreen(console, reportTexts(texts), "12-20-2026");
    EXPECT_GT(readFile("talwnd.ans").size(), 1146u + 200u);
}

TEST(AnsiFile, AppendsTheColouredScreen) {
    ScratchDirectory scratch;
    TextConsole console;
    const ShownTexts t = sampleTexts();
    appendAnsiScreen(console, reportTexts(t), "12-20-2026");
    const std::string e = "\x1b[";
    const std::string red = e + "0;31m";
    // An empty row writes just its two frame characters. The cursor jumps 5 columns to the left
    // edge and 66 over the inside, which the clearing of the screen has left blank.
    const auto empty = [&](int row) { return e + std::to_string(row) + "H" + e + "5C" + vl + e + "66C" + vl; };
    // Labels begin with 0;33, whose 0 ends the brightness that 1m gave the figure before; without
    // it the labels would be bright too. The closing red does the same for the frame. With the
    // sample widths the visible characters between the frames add up to 66.
    const auto figures = [&](int row, const std::string& label, const LineTexts& d) {
        return e + std::to_string(row) + "H" + e + "5C" + vl + label + d.transfers + " " + e + "0;33mBytes: " +
               e + "1m" + d.bytes + " " + e + "0;33mAborts: " + e + "1m" + d.aborts + " " + e +
               "0;33mAvg bps: " + e + "1m" + d.average + "     " + red + vl;
    };
    // The screen is cleared once, on the first line. Each row then sets its own cursor position,
    // so the layout does not rest on the line ends. The last line moves below the box and resets
    // the colours, which would otherwise stay on for whatever is printed next.
    const std::string lines[] = {
        e + "40m" + e + "2J" + e + "2H" + e + "3H" + e + "5C" + red + tl + times(8, eq) + e + "s" + e + "u" +
            times(5, eq) + tr,
        e + "4H" + e + "5C" + vl + "  " + e + "1;33m12-20-2026 " + red + vl,
        e + "5H" + e + "5C" + lj + times(13, eq) + bj + times(52, eq) + tr,
        e + "6H" + e + "5C" + vl + " " + e + "1;36mTallowind V1.0" + e + "51C" + red + vl,
        e + "7H" + e + "s" + e + "u" + e + "5C" + lj + times(66, eq) + rj,
        empty(8),
        figures(9, " " + e + "33mUploads: " + e + "1m", t.uploads),
        empty(10),
        figures(11, " " + e + "33mDnloads: " + e + "1m", t.downloads),
        e + "12H" + e + "5C" + sl + times(66, hl) + sr,
        empty(13),
        figures(14, "   " + e + "33mTotal: " + e + "1m", t.combined),
        e + "15H" + e + "5C" + lj + times(66, eq) + rj,
        empty(16),
        e + "17H" + e + "5C" + vl + " " + e + "1;36mTotal Transfer Time: " + e + "33m" + t.uploadTime + " " + e +
            "36m(Uploads) " + e + "33m" + t.downloadTime + " " + e + "36m(Downloads)   " + red + vl,
        empty(18),
        e + "19H" + e + "5C" + bl + times(66, eq) + br,
        e + "20H" + e + "21H" + e + "22H" + e + "23H" + e + "0m",
    };
    std::string screen;
    for (const std::string& line : lines) screen += line + "\r\n";
    EXPECT_EQ(readFile("talwnd.ans"), screen);
}

}  // namespace
}  // namespace talwnd
