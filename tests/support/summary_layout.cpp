/*
 * Builds the expected screens as strings: `commonHead` gives the first eight rows, and `frameRows`
 * and `historyRows` each add eleven of their own to reach nineteen. From the title down, a row is
 * five blanks, a border, 66 inner columns and a border, 73 bytes in code page 437. `crlfLines` and
 * `toUtf8` then turn rows or text into the form to compare with.
 */
#include "support/summary_layout.h"

#include <ctime>

namespace talwnd::testing {

namespace {

std::string repeat(char c, std::size_t count) { return std::string(count, c); }

const std::string kFive = "     ";

std::string emptyFrameRow() {
    return kFive + cp437::vertical + repeat(' ', 66) + cp437::vertical;
}

std::string titleRow() {
    std::string title = " Tallowind V1.0";
    // Pads the 15 characters with 51 blanks, so that the right border lands in the same column as
    // in the rules.
    title.resize(66, ' ');
    return title;
}

// The date box is 13 wide inside: two blanks, the ten characters of the date and one blank. A date
// of another length would push its border away from the corner above. The rule below it spans 13 +
// 1 + 52 = 66 columns, the tee closing the box.
std::vector<std::string> commonHead(const std::string& date) {
    return {
        " ",
        " ",
        kFive + cp437::topLeft + repeat(cp437::horizontal, 13) + cp437::topRight,
        kFive + cp437::vertical + "  " + date + " " + cp437::vertical,
        kFive + cp437::teeRight + repeat(cp437::horizontal, 13) + cp437::teeUp +
            repeat(cp437::horizontal, 52) + cp437::topRight,
        kFive + cp437::vertical + titleRow() + cp437::vertical,
        kFive + cp437::teeRight + repeat(cp437::horizontal, 66) + cp437::teeLeft,
        emptyFrameRow(),
    };
}

std::string thinRule() {
    return kFive + cp437::thinTeeRight + repeat(cp437::thin, 66) + cp437::thinTeeLeft;
}
std::string thickRule() {
    return kFive + cp437::teeRight + repeat(cp437::horizontal, 66) + cp437::teeLeft;
}
std::string bottomRule() {
    return kFive + cp437::bottomLeft + repeat(cp437::horizontal, 66) + cp437::bottomRight;
}

}  // namespace

std::string todaysDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%m-%d-%Y", &local);
    return text;
}

std::vector<std::string> frameRows(const std::string& date) {
    std::vector<std::string> rows = commonHead(date);
    const std::string v(1, cp437::vertical);
    rows.push_back(kFive + v + " " + "Uploads:       Bytes:              Aborts:      Avg bps:         " + v);
    rows.push_back(emptyFrameRow());
    rows.push_back(kFive + v + " " + "Dnloads:       Bytes:              Aborts:      Avg bps:         " + v);
    rows.push_back(thinRule());
    rows.push_back(emptyFrameRow());
    rows.push_back(kFive + v + "   " + "Total:       Bytes:              Aborts:      Avg bps:         " + v);
    rows.push_back(thickRule());
    rows.push_back(emptyFrameRow());
    rows.push_back(kFive + v + " " + "Total Transfer Time:            (Uploads)            (Downloads) " + v);
    rows.push_back(emptyFrameRow());
    rows.push_back(bottomRule());
    return rows;
}

// The combined average is the mean of the two averages, (1501.647 + 1582.96) / 2 = 1542.3, not
// weighted by the 17 and 20 transfers, which would give about 1545.6.
const ReportFigures sampleLogFigures = {
    "   17", "  3607260", "  1", " 1501.6",  //
    "   20", "  3068030", "  3", " 1582.9",  //
    "   37", "  6675290", "  4", " 1542.3",  //
    "    38:47", "    33:26",
};

std::vector<std::string> historyRows(const std::string& date, const ReportFigures& f) {
    std::vector<std::string> rows = commonHead(date);
    const std::string v(1, cp437::vertical);
    // `first` is where a group of four figures starts: 0, 4 or 8. The figures must come already
    // padded, to 5, 9, 3 and 7 characters as in the sample, since nothing is aligned here: 10 for
    // the label + 5 + 8 + 9 + 10 + 3 + 11 + 7 + 3 = 66.
    auto figureRow = [&](const std::string& label, std::size_t first) {
        return kFive + v + label + f[first] + " Bytes: " + f[first + 1] + "  Aborts: " + f[first + 2] +
               "  Avg bps: " + f[first + 3] + "   " + v;
    };
    rows.push_back(figureRow(" Uploads: ", 0));
    rows.push_back(emptyFrameRow());
    rows.push_back(figureRow(" Dnloads: ", 4));
    rows.push_back(thinRule());
    rows.push_back(emptyFrameRow());
    rows.push_back(figureRow("   Total: ", 8));
    rows.push_back(thickRule());
    rows.push_back(emptyFrameRow());
    rows.push_back(kFive + v + " Total Transfer Time: " + f[12] + " (Uploads) " + f[13] + " (Downloads)   " + v);
    rows.push_back(emptyFrameRow());
    rows.push_back(bottomRule());
    return rows;
}

std::string crlfLines(const std::vector<std::string>& rows) {
    std::string stream;
    for (const std::string& row : rows) stream += row + "\r\n";
    return stream;
}

// A frame byte becomes three bytes, so the result is longer than its display width: an empty frame
// row grows from 73 to 77 bytes.
std::string toUtf8(const std::string& cp437Text) {
    std::string out;
    for (const char c : cp437Text) {
        switch (c) {
            case cp437::topLeft: out += "\u2554"; break;
            case cp437::horizontal: out += "\u2550"; break;
            case cp437::topRight: out += "\u2557"; break;
            case cp437::vertical: out += "\u2551"; break;
            case cp437::teeRight: out += "\u2560"; break;
            case cp437::teeUp: out += "\u2569"; break;
            case cp437::teeLeft: out += "\u2563"; break;
            case cp437::thinTeeRight: out += "\u255F"; break;
            case cp437::thin: out += "\u2500"; break;
            case cp437::thinTeeLeft: out += "\u2562"; break;
            case cp437::bottomLeft: out += "\u255A"; break;
            case cp437::bottomRight: out += "\u255D"; break;
            // ASCII is the same in both encodings and passes unchanged.
            default: out += c;
        }
    }
    return out;
}

}  // namespace talwnd::testing
