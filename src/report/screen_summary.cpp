#include "report/screen_summary.h"

#include "report/frame_text.h"
#include "text/numeric_field_writer.h"

namespace talwnd {
namespace {

constexpr int red = 4;
constexpr int yellow = 14;
constexpr int cyan = 3;
constexpr int brown = 6;

constexpr std::string_view uploadLabels = "Uploads:       Bytes:              Aborts:      Avg bps:         ";
constexpr std::string_view downloadLabels = "Dnloads:       Bytes:              Aborts:      Avg bps:         ";
constexpr std::string_view totalLabels = "Total:       Bytes:              Aborts:      Avg bps:         ";
constexpr std::string_view timeLabels = "Total Transfer Time:            (Uploads)            (Downloads) ";
// Each label row fills the 66 columns inside the frame with its lead-in.
static_assert(uploadLabels.size() == 65 && downloadLabels.size() == 65 && timeLabels.size() == 65);
static_assert(totalLabels.size() == 63);

void colour(TextConsole& console, int foreground) { setColour(console, foreground, 0, 0); }

void frameLine(TextConsole& console, std::string_view rule) {
    writeText(console, frameMargin);
    writeLine(console, rule);
}

// The frame's side and `indent` spaces, the labels in brown, the side again.
void labelRow(TextConsole& console, std::string_view indent, std::string_view labels) {
    writeText(console, frameMargin);
    writeText(console, frameSide);
    writeText(console, indent);
    colour(console, brown);
    writeText(console, labels);
    colour(console, red);
    writeLine(console, frameSide);
}

template <typename Value>
void figureAt(TextConsole& console, int row, int column, NumericFieldFormat format, Value value) {
    placeCursor(console, row, column);
    writeNumericField(console, format, value);
}

template <typename Value>
void secondsAt(TextConsole& console, int column, Value seconds) {
    placeCursor(console, 17, column);
    writeText(console, ":");
    writeNumericField(console, secondsField, seconds);
}

}  // namespace

void drawFrame(TextConsole& console, std::string_view date) {
    colour(console, red);
    writeLine(console, " ");
    writeLine(console, " ");
    frameLine(console, dateBoxTopRule());
    writeText(console, frameMargin);
    writeText(console, frameSide);
    writeText(console, "  ");
    colour(console, yellow);
    writeText(console, date);
    colour(console, red);
    writeText(console, " ");
    writeLine(console, frameSide);
    frameLine(console, dateBoxJoinRule());
    writeText(console, frameMargin);
    writeText(console, frameSide);
    colour(console, cyan);
    writeText(console, titleRow());
    colour(console, red);
    writeLine(console, frameSide);
    frameLine(console, doubleRule());
    frameLine(console, emptyFrameRow());
    labelRow(console, " ", uploadLabels);
    frameLine(console, emptyFrameRow());
    labelRow(console, " ", downloadLabels);
    frameLine(console, singleRule());
    frameLine(console, emptyFrameRow());
    labelRow(console, "   ", totalLabels);
    frameLine(console, doubleRule());
    frameLine(console, emptyFrameRow());
    labelRow(console, " ", timeLabels);
    frameLine(console, emptyFrameRow());
    frameLine(console, bottomRule());
}

void refreshFigures(TextConsole& console, const TransferTotals& totals) {
    const UploadTotals& up = totals.uploads;
    const DownloadTotals& down = totals.downloads;
    colour(console, yellow);
    figureAt(console, 9, 16, countField, up.transfers);
    figureAt(console, 11, 16, countField, down.transfers);
    figureAt(console, 9, 31, byteField, up.bytes);
    figureAt(console, 11, 31, byteField, down.bytes);
    figureAt(console, 9, 51, abortField, up.aborts);
    figureAt(console, 11, 51, abortField, down.aborts);
    figureAt(console, 9, 65, rateField, uploadAverageRate(totals));
    figureAt(console, 11, 65, rateField, downloadAverageRate(totals));
    figureAt(console, 14, 16, countField, combinedTransfers(totals));
    figureAt(console, 14, 31, byteField, totals.totalBytes);
    figureAt(console, 14, 51, abortField, combinedAborts(totals));
    figureAt(console, 14, 65, rateField, combinedAverageRate(totals));
    figureAt(console, 17, 29, minutesField, up.minutes);
    secondsAt(console, 35, up.seconds);
    figureAt(console, 17, 50, minutesField, down.minutes);
    secondsAt(console, 56, down.seconds);
}

}  // namespace talwnd
