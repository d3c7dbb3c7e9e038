/*
 * Reads the report's texts back against the totals they were made from, and rebuilds the history
 * block line by line around those same texts. Each line of figures is gathered into one LineTexts,
 * which both halves use: checkReportTexts tests what the texts say, checkHistoryBlock only where
 * they stand between the labels and the frame. The second check takes the texts as given, so a
 * wrong figure shows up in the first alone. No state is kept between calls.
 */
#include "report_checks.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check.h"
#include "decimal.h"
#include "figure_text.h"
#include "log/stored_value.h"

namespace talwnd::fuzz {
namespace {

// Plain comparisons take any char; std::isdigit is undefined for the negative values a byte above
// 0x7F may have.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Counts and byte totals: a padded integer or whole-number text of exactly
// the figure.
void checkWholeFigure(std::string_view text, std::size_t width, int precision, char letter,
                      std::int64_t figure, const char* property) {
    const std::optional<Decimal> value = readPaddedNumberText(text, width, precision, letter);
    // The optional is tested before it is dereferenced, so a text with a wrong layout fails under
    // the same property as one with a wrong number.
    require(value.has_value() && *value == decimalOf(figure), property);
}

double wholeCount(double count) {
    // NaN and negative counts fail the first comparison, before the cast. A fraction is lost on
    // the way through the integer: 2.5 comes back as 2 and differs.
    require(count >= 0 && count == static_cast<double>(static_cast<std::int64_t>(count)),
            "counts are whole numbers");
    return count;
}

// A text cut after the one digit that follows a point among its first seven
// characters, then padded to seven again; a text without such a point is a
// padded number text as it stands.
void checkAverage(std::string_view text) {
    constexpr std::size_t width = 7;
    require(text.size() >= width, "average text: at least 7 characters");
    const std::size_t point = text.find('.');
    // Only a point at index 0 to 6 is followed by a cut. In " 12345678.5" it stands at index 9, so
    // the text is read whole.
    if (point == text.npos || point >= width) {
        require(readPaddedNumberText(text, width, 16, 'D').has_value(), "average text: a number text");
        return;
    }
    // A point was found, so some character is not a blank and start is a valid index.
    const std::size_t start = text.find_first_not_of(' ');
    // A figure without a minus must leave a blank in the sign position, so its first character
    // cannot be at index 0.
    require(text[start] == '-' || start > 0, "average text: sign position");
    const std::string_view body = text.substr(text[start] == '-' ? start + 1 : start);
    const std::size_t bodyPoint = body.find('.');
    require(body.size() == bodyPoint + 2 && isDigit(body.back()), "average text: one digit after the point");
    // A figure below one has no integer digit: ".5" passes and "0.5" does not.
    require(std::all_of(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(bodyPoint), isDigit) &&
                (bodyPoint == 0 || body[0] != '0'),
            "average text: the integer digits");
    // The unpadded length is recomputed with one sign position, which a minus already fills. "
    // 4.5" needs 7 - 4 + 1 = 4 characters, so it is padded to 7; " 12345.6" needs 8 and may have
    // no further blank.
    require(text.size() == std::max(width, text.size() - start + (text[start] == '-' ? 0 : 1)),
            "average text: padded to 7 only");
}

// Minutes, ":", seconds without its leading blanks; padded to nine.
void checkTime(std::string_view text, int precision, char letter) {
    constexpr std::size_t width = 9;
    const std::size_t colon = text.find(':');
    // Makes sure that seconds[0] below exists.
    require(colon != text.npos && colon + 1 < text.size(), "time text: minutes and seconds");
    const std::string_view seconds = text.substr(colon + 1);
    require(seconds[0] != ' ', "time text: seconds without leading blanks");
    // The seconds lost their sign blank when they were joined on; readNumberText expects it, so it
    // is put back unless a minus stands there.
    std::string secondsText(seconds[0] == '-' ? 0 : 1, ' ');  // the sign position
    secondsText += seconds;
    require(readNumberText(secondsText, precision, letter).has_value(), "time text: seconds");
    // The padding to nine is all in front of the minutes: with seconds "30" they take at least 9 -
    // 2 - 1 = 6 characters. Comparing first keeps the unsigned subtraction from wrapping when the
    // seconds have 8 characters or more.
    const std::size_t minutesWidth = width > seconds.size() + 1 ? width - seconds.size() - 1 : 0;
    require(readPaddedNumberText(text.substr(0, colon), minutesWidth, precision, letter).has_value(),
            "time text: minutes");
}

// The texts of one line of figures.
struct LineTexts {
    // These are views that own nothing, so the ReportTexts they were taken from must outlive them.
    std::string_view transfers;
    std::string_view bytes;
    std::string_view aborts;
    std::string_view average;
};

// Looks a text up by the value it shows, so that the checks do not depend on the order of the
// padded texts.
std::string_view textOf(const ReportTexts& texts, FigureValue value) { return texts.padded[figureShowing(value)]; }

LineTexts uploadTexts(const ReportTexts& texts) {
    return {textOf(texts, shows(Total::uploadTransfers)), textOf(texts, shows(Total::uploadBytes)),
            textOf(texts, shows(Total::uploadAborts)), textOf(texts, averageOf(Direction::upload))};
}
LineTexts downloadTexts(const ReportTexts& texts) {
    return {textOf(texts, shows(Total::downloadTransfers)), textOf(texts, shows(Total::downloadBytes)),
            textOf(texts, shows(Total::downloadAborts)), textOf(texts, averageOf(Direction::download))};
}
// Transfers and aborts are sums of both directions, but the bytes are a total of their own, which
// checkReportTexts compares with totals.totalBytes.
LineTexts combinedTexts(const ReportTexts& texts) {
    return {textOf(texts, sumOf(Total::uploadTransfers, Total::downloadTransfers)),
            textOf(texts, shows(Total::totalBytes)), textOf(texts, sumOf(Total::uploadAborts, Total::downloadAborts)),
            textOf(texts, meanOfAverages)};
}
std::string_view uploadTime(const ReportTexts& texts) { return textOf(texts, shows(Total::uploadMinutes)); }
std::string_view downloadTime(const ReportTexts& texts) { return textOf(texts, shows(Total::downloadMinutes)); }

// A template because the abort counts may differ in type between the directions; precision and
// letter must suit the figure passed. The widths 5, 9 and 3 are minimums.
template <class Aborts>
void checkDirection(const LineTexts& texts, double transfers, std::int32_t bytes, Aborts aborts,
                    int abortPrecision, char abortLetter) {
    checkWholeFigure(texts.transfers, 5, 16, 'D', static_cast<std::int64_t>(wholeCount(transfers)),
                     "transfers text: the count");
    checkWholeFigure(texts.bytes, 9, 10, '\0', bytes, "bytes text: the total");
    checkWholeFigure(texts.aborts, 3, abortPrecision, abortLetter,
                     static_cast<std::int64_t>(wholeCount(static_cast<double>(aborts))), "aborts text: the count");
    checkAverage(texts.average);
}

std::string framed(std::string_view inner) { return "     " + std::string(inner); }

// Appended piece by piece: GCC 12 at -O3 misreads a chain of string
// concatenations here as overlapping copies.
std::string figuresLine(std::string_view label, const LineTexts& texts) {
    std::string line = framed("\xBA");
    // The loop deduces one element type for the braced list, so the literals must be wrapped as
    // string_view. With texts at their minimum widths the line has 68 characters between the
    // margin and its end, as many as the rules; a wider text pushes the right border out.
    for (const std::string_view piece : {label, texts.transfers, std::string_view(" Bytes: "), texts.bytes,
                                         std::string_view("  Aborts: "), texts.aborts, std::string_view("  Avg bps: "),
                                         texts.average, std::string_view("   \xBA")})
        line += piece;
    return line;
}

// The time line, appended the same way.
std::string timeLine(const ReportTexts& texts) {
    // The blank after \xBA also ends the hex escape, which would otherwise take in any hex digits
    // that follow.
    std::string line = framed("\xBA Total Transfer Time: ");
    for (const std::string_view piece : {uploadTime(texts), std::string_view(" (Uploads) "), downloadTime(texts),
                                         std::string_view(" (Downloads)   \xBA")})
        line += piece;
    return line;
}

}  // namespace

// Precision and letter go together: 7 digits with 'E' for the upload aborts and time, 16 with 'D'
// for the others.
void checkReportTexts(const ReportTexts& texts, const TransferTotals& totals) {
    checkDirection(uploadTexts(texts), totals.uploads.transfers, totals.uploads.bytes, totals.uploads.aborts, 7,
                   'E');
    checkDirection(downloadTexts(texts), totals.downloads.transfers, totals.downloads.bytes,
                   totals.downloads.aborts, 16, 'D');
    checkDirection(combinedTexts(texts), roundedSum(totals.uploads.transfers, totals.downloads.transfers), totals.totalBytes,
                   roundedSum(static_cast<double>(totals.uploads.aborts), totals.downloads.aborts), 16,
                   'D');
    checkTime(uploadTime(texts), 7, 'E');
    checkTime(downloadTime(texts), 16, 'D');
}

// The rows are 66 characters between their borders. The small box on top is 13 wide inside, so a
// date of 10 characters lines up with it.
void checkHistoryBlock(std::string_view file, const ReportTexts& texts, std::string_view date) {
    const std::string doubleRule = framed("\xCC" + std::string(66, '\xCD') + "\xB9");
    const std::string emptyRow = framed("\xBA" + std::string(66, ' ') + "\xBA");
    const std::string title = " Tallowind V1.0";
    const std::vector<std::string> expected = {
        " ",
        " ",
        framed("\xC9" + std::string(13, '\xCD') + "\xBB"),
        framed("\xBA  " + std::string(date) + " \xBA"),
        framed("\xCC" + std::string(13, '\xCD') + "\xCA" + std::string(52, '\xCD') + "\xBB"),
        framed("\xBA" + title + std::string(66 - title.size(), ' ') + "\xBA"),
        doubleRule,
        emptyRow,
        figuresLine(" Uploads: ", uploadTexts(texts)),
        emptyRow,
        figuresLine(" Dnloads: ", downloadTexts(texts)),
        framed("\xC7" + std::string(66, '\xC4') + "\xB6"),
        emptyRow,
        figuresLine("   Total: ", combinedTexts(texts)),
        doubleRule,
        emptyRow,
        timeLine(texts),
        emptyRow,
        framed("\xC8" + std::string(66, '\xCD') + "\xBC"),
    };
    // Start of the line being compared; it moves past each CR LF, so a missing, extra or merged
    // line fails at the first place where it shows.
    std::size_t at = 0;
    for (const std::string& line : expected) {
        const std::size_t end = file.find("\r\n", at);
        require(end != file.npos, "history block: 19 lines, each ended by CR LF");
        require(file.substr(at, end - at) == line, "history block: each line in its layout");
        at = end + 2;
    }
    require(at == file.size(), "history block: nothing after its 19 lines");
}

}  // namespace talwnd::fuzz
