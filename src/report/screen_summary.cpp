#include "report/screen_summary.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "base/whole_part.h"
#include "report/frame_text.h"
#include "text/numeric_field.h"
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

// The totals a figure depends on, as bits.
using TotalSet = unsigned;
constexpr TotalSet uploadTransfers = 1u << 0;
constexpr TotalSet uploadBytes = 1u << 1;
constexpr TotalSet uploadAborts = 1u << 2;
constexpr TotalSet uploadRateSum = 1u << 3;
constexpr TotalSet uploadMinutes = 1u << 4;
constexpr TotalSet uploadSeconds = 1u << 5;
constexpr TotalSet downloadTransfers = 1u << 6;
constexpr TotalSet downloadBytes = 1u << 7;
constexpr TotalSet downloadAborts = 1u << 8;
constexpr TotalSet downloadRateSum = 1u << 9;
constexpr TotalSet downloadMinutes = 1u << 10;
constexpr TotalSet downloadSeconds = 1u << 11;
constexpr TotalSet totalBytes = 1u << 12;

// Whether a total differs from the one before in any bit: compared as
// integers, without the unordered case of a floating comparison. A total that
// only looks different (0 and -0) costs a look at its figures, never a miss.
template <class T>
bool differs(T now, T before) {
    if constexpr (sizeof(T) == 8) return std::bit_cast<std::uint64_t>(now) != std::bit_cast<std::uint64_t>(before);
    else return std::bit_cast<std::uint32_t>(now) != std::bit_cast<std::uint32_t>(before);
}

TotalSet changedTotals(const TransferTotals& now, const TransferTotals& before) {
    const UploadTotals& up = now.uploads;
    const UploadTotals& upBefore = before.uploads;
    const DownloadTotals& down = now.downloads;
    const DownloadTotals& downBefore = before.downloads;
    return (differs(up.transfers, upBefore.transfers) ? uploadTransfers : 0) |
           (differs(up.bytes, upBefore.bytes) ? uploadBytes : 0) |
           (differs(up.aborts, upBefore.aborts) ? uploadAborts : 0) |
           (differs(up.rateSum, upBefore.rateSum) ? uploadRateSum : 0) |
           (differs(up.minutes, upBefore.minutes) ? uploadMinutes : 0) |
           (differs(up.seconds, upBefore.seconds) ? uploadSeconds : 0) |
           (differs(down.transfers, downBefore.transfers) ? downloadTransfers : 0) |
           (differs(down.bytes, downBefore.bytes) ? downloadBytes : 0) |
           (differs(down.aborts, downBefore.aborts) ? downloadAborts : 0) |
           (differs(down.rateSum, downBefore.rateSum) ? downloadRateSum : 0) |
           (differs(down.minutes, downBefore.minutes) ? downloadMinutes : 0) |
           (differs(down.seconds, downBefore.seconds) ? downloadSeconds : 0) |
           (differs(now.totalBytes, before.totalBytes) ? totalBytes : 0);
}

// The precision a figure is held in, which decides its text (the exponent
// letter among others).
enum class Kind : unsigned char { integer, single, real };

double averageOf(RememberedAverage& remembered, double rateSum, double transfers) {
    if (differs(remembered.rateSum, rateSum) || differs(remembered.transfers, transfers))
        remembered = {rateSum, transfers, averageRate(rateSum, transfers)};
    return remembered.average;
}

// The plain double quotient lies within a few units in its last place of the
// average.
double plainQuotient(double rateSum, double transfers) { return transfers == 0 ? 0 : rateSum / transfers; }

using Totals = const TransferTotals&;

// The reach of every total over a batch of records.
struct SummaryReach {
    DirectionReach uploads;
    DirectionReach downloads;
    Reach totalBytes;
};

// The totals a batch can change, from its bounds.
TotalSet totalsChangedBy(const RecordBounds& batch) {
    constexpr TotalSet uploadTransferTotals =
        uploadTransfers | uploadBytes | uploadRateSum | uploadMinutes | uploadSeconds | totalBytes;
    constexpr TotalSet downloadTransferTotals =
        downloadTransfers | downloadBytes | downloadRateSum | downloadMinutes | downloadSeconds | totalBytes;
    return (batch.uploads.transfers != 0 ? uploadTransferTotals : 0) | (batch.uploads.aborts != 0 ? uploadAborts : 0) |
           (batch.downloads.transfers != 0 ? downloadTransferTotals : 0) |
           (batch.downloads.aborts != 0 ? downloadAborts : 0);
}

// Sums of doubles round monotonically, and exactly for the counts.
Reach sumOf(Reach a, Reach b) { return {a.low + b.low, a.high + b.high}; }

// The plain mean of the direction averages, as combinedQuotient makes it.
Reach combinedReach(Reach up, Reach down) {
    constexpr double far = 1e9;
    if (!(up.low > -far && up.high < far && down.low > -far && down.high < far)) return unbounded;
    return {(up.low + down.low) / 2, (up.high + down.high) / 2};
}

struct Figure {
    int row;
    int column;
    std::string_view lead;  // written at the place before the field
    NumericFieldFormat format;
    Kind kind;
    TotalSet dependsOn;
    // The value as a double, which holds integers and singles exactly; where
    // the exact value takes longer (an average, a combined count), a plain
    // one within a few units in its last place of it, and `exact` gives it.
    double (*of)(Totals totals);
    double (*exact)(Totals totals, RememberedAverages& averages);
    // The least and greatest plain value over a batch.
    Reach (*reach)(const SummaryReach& batch);
};

double uploadAverage(Totals t, RememberedAverages& a) {
    return averageOf(a.uploads, t.uploads.rateSum, t.uploads.transfers);
}
double downloadAverage(Totals t, RememberedAverages& a) {
    return averageOf(a.downloads, t.downloads.rateSum, t.downloads.transfers);
}

// Near the mean of the averages where both quotients are far inside any
// field: a mean of large values of opposite signs may lie far from them.
double combinedQuotient(Totals t) {
    const double up = plainQuotient(t.uploads.rateSum, t.uploads.transfers);
    const double down = plainQuotient(t.downloads.rateSum, t.downloads.transfers);
    constexpr double far = 1e9;
    if (up < far && up > -far && down < far && down > -far) return (up + down) / 2;
    return std::numeric_limits<double>::infinity();
}

// The figures in the order they are written.
constexpr std::array<Figure, summaryFigureCount> figures = {{
    {9, 16, "", countField, Kind::real, uploadTransfers, [](Totals t) { return t.uploads.transfers; }, nullptr,
     [](const SummaryReach& r) { return r.uploads.transfers; }},
    {11, 16, "", countField, Kind::real, downloadTransfers, [](Totals t) { return t.downloads.transfers; }, nullptr,
     [](const SummaryReach& r) { return r.downloads.transfers; }},
    {9, 31, "", byteField, Kind::integer, uploadBytes,
     [](Totals t) { return static_cast<double>(t.uploads.bytes); }, nullptr,
     [](const SummaryReach& r) { return r.uploads.bytes; }},
    {11, 31, "", byteField, Kind::integer, downloadBytes,
     [](Totals t) { return static_cast<double>(t.downloads.bytes); }, nullptr,
     [](const SummaryReach& r) { return r.downloads.bytes; }},
    {9, 51, "", abortField, Kind::single, uploadAborts,
     [](Totals t) { return static_cast<double>(t.uploads.aborts); }, nullptr,
     [](const SummaryReach& r) { return r.uploads.aborts; }},
    {11, 51, "", abortField, Kind::real, downloadAborts, [](Totals t) { return t.downloads.aborts; }, nullptr,
     [](const SummaryReach& r) { return r.downloads.aborts; }},
    {9, 65, "", rateField, Kind::real, uploadTransfers | uploadRateSum,
     [](Totals t) { return plainQuotient(t.uploads.rateSum, t.uploads.transfers); }, uploadAverage,
     [](const SummaryReach& r) { return r.uploads.average; }},
    {11, 65, "", rateField, Kind::real, downloadTransfers | downloadRateSum,
     [](Totals t) { return plainQuotient(t.downloads.rateSum, t.downloads.transfers); }, downloadAverage,
     [](const SummaryReach& r) { return r.downloads.average; }},
    {14, 16, "", countField, Kind::real, uploadTransfers | downloadTransfers,
     [](Totals t) { return t.uploads.transfers + t.downloads.transfers; },
     [](Totals t, RememberedAverages&) { return combinedTransfers(t); },
     [](const SummaryReach& r) { return sumOf(r.uploads.transfers, r.downloads.transfers); }},
    {14, 31, "", byteField, Kind::integer, totalBytes, [](Totals t) { return static_cast<double>(t.totalBytes); },
     nullptr, [](const SummaryReach& r) { return r.totalBytes; }},
    {14, 51, "", abortField, Kind::real, uploadAborts | downloadAborts, combinedAborts, nullptr,
     [](const SummaryReach& r) { return sumOf(r.uploads.aborts, r.downloads.aborts); }},
    {14, 65, "", rateField, Kind::real, uploadTransfers | uploadRateSum | downloadTransfers | downloadRateSum,
     combinedQuotient,
     [](Totals t, RememberedAverages& a) { return combinedAverageOf(uploadAverage(t, a), downloadAverage(t, a)); },
     [](const SummaryReach& r) { return combinedReach(r.uploads.average, r.downloads.average); }},
    {17, 29, "", minutesField, Kind::single, uploadMinutes,
     [](Totals t) { return static_cast<double>(t.uploads.minutes); }, nullptr,
     [](const SummaryReach& r) { return r.uploads.minutes; }},
    {17, 35, ":", secondsField, Kind::single, uploadSeconds,
     [](Totals t) { return static_cast<double>(t.uploads.seconds); }, nullptr,
     [](const SummaryReach& r) { return r.uploads.seconds; }},
    {17, 50, "", minutesField, Kind::real, downloadMinutes, [](Totals t) { return t.downloads.minutes; }, nullptr,
     [](const SummaryReach& r) { return r.downloads.minutes; }},
    {17, 56, ":", secondsField, Kind::real, downloadSeconds, [](Totals t) { return t.downloads.seconds; }, nullptr,
     [](const SummaryReach& r) { return r.downloads.seconds; }},
}};

// Calls `visit.template operator()<f>()` for every figure f in the table's
// order, with f a constant, so that each figure's own code is made inline.
template <class Visit, std::size_t... f>
void eachFigure(Visit&& visit, std::index_sequence<f...>) {
    (visit.template operator()<f>(), ...);
}

template <class Visit>
void forEachFigure(Visit&& visit) {
    eachFigure(visit, std::make_index_sequence<summaryFigureCount>{});
}

template <std::size_t f>
double valueOf(const TransferTotals& totals, RememberedAverages& averages) {
    if constexpr (figures[f].exact != nullptr) return figures[f].exact(totals, averages);
    else return figures[f].of(totals);
}

ShortText figureText(const Figure& figure, double value) {
    switch (figure.kind) {
        case Kind::integer: return formatNumericField(figure.format, static_cast<std::int32_t>(value));
        case Kind::single: return formatNumericField(figure.format, static_cast<float>(value));
        case Kind::real: break;
    }
    return formatNumericField(figure.format, value);
}

std::size_t figureLength(const Figure& figure, double value) {
    switch (figure.kind) {
        case Kind::integer: return numericFieldLength(figure.format, static_cast<std::int32_t>(value));
        case Kind::single: return numericFieldLength(figure.format, static_cast<float>(value));
        case Kind::real: break;
    }
    return numericFieldLength(figure.format, value);
}

// The figure's text, made again only when its value changed. An average
// changes its value far more often than its text: the units of the field's
// last place and the sign that the text was made from are kept, and a value
// with the same ones keeps the text.
const ShortText& textOf(ScreenSummary& summary, std::size_t figure, double value) {
    if (summary.known[figure] && !differs(summary.values[figure], value))
        return summary.texts[figure];
    summary.values[figure] = value;
    summary.known[figure] = true;
    const NumericFieldFormat format = figures[figure].format;
    if (std::uint64_t units = 0; fieldUnitsOf(format, value, units)) {
        const bool negative = value < 0;
        const std::uint64_t key = (units << 1 | (negative ? 1 : 0)) + 1;  // below 2^54
        if (key == summary.textUnits[figure]) return summary.texts[figure];
        if (fieldTextOfUnits(format, negative, units, summary.texts[figure])) {
            summary.textUnits[figure] = key;
            return summary.texts[figure];
        }
    }
    summary.texts[figure] = figureText(figures[figure], value);
    summary.textUnits[figure] = 0;
    return summary.texts[figure];
}

void writeFigure(TextConsole& console, ScreenSummary& summary, std::size_t figure, double value) {
    const Figure& place = figures[figure];
    placeCursor(console, place.row, place.column);
    if (!place.lead.empty()) writeText(console, place.lead);
    writeNumericField(console, textOf(summary, figure, value));
}

// Whether the figure's text surely has its field's normal width: fewer
// integer digits than would need one position more than the field has,
// with room to spare for rounding and for the distance of an average's
// plain quotient from it.
struct FitLimits {
    double above;  // values from here up may be too wide
    double below;  // values from here down may be too wide
};

constexpr FitLimits fitLimits(NumericFieldFormat format) {
    int positive = 0;
    while (positive + 1 + (format.grouping ? positive / 3 : 0) <= format.integerPositions) ++positive;
    int negative = 0;
    while (negative + 2 + (format.grouping ? negative / 3 : 0) <= format.integerPositions) ++negative;
    double above = 1;
    for (int i = 0; i < positive; ++i) above *= 10;
    double below = 1;
    for (int i = 0; i < negative; ++i) below *= 10;
    return {above - 2, 2 - below};
}

constexpr std::array<FitLimits, summaryFigureCount> figureFitLimits = [] {
    std::array<FitLimits, summaryFigureCount> limits{};
    for (std::size_t figure = 0; figure < summaryFigureCount; ++figure) limits[figure] = fitLimits(figures[figure].format);
    return limits;
}();

// An open interval of values.
struct Between {
    double low;
    double high;
};

constexpr Between nothingBetween{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};

// Values whose texts surely have the length of the text of `value`, the
// figure's exact value; nothingBetween where none are known. Either the
// values that surely have the field's normal width (the fit limits), or, for
// a text too wide for it, those of its sign strictly between 10^(k-1) and
// 10^k - 1 in magnitude, k being the integer digits of `value`. Rounded to
// the field's last place, any of them has k integer digits, and so has an
// average a few units in a double's last place from a plain quotient among
// them: rounding moves a magnitude by at most half a unit of that place, so
// from just below 10^(k-1) at most up to it, and never from below 10^k - 1
// up to 10^k. Their texts are then the "%" form with
// k digits, its marks and the sign, whose length depends on nothing else;
// `value` is among them. Exponent forms are left out: their length comes from
// the rounded mantissa.
Between sameLengthAs(std::size_t figure, double value) {
    const FitLimits limits = figureFitLimits[figure];
    if (value < limits.above && value > limits.below) return {limits.below, limits.above};
    const NumericFieldFormat format = figures[figure].format;
    const bool negative = value < 0;
    const double magnitude = negative ? -value : value;
    double floor = 1;  // 10^(k-1)
    int k = 1;
    while (k < 15 && magnitude >= floor * 10) {
        floor *= 10;
        ++k;
    }
    const double ceiling = floor * 10 - 1;
    if (!(magnitude > floor && magnitude < ceiling)) return nothingBetween;
    const int marks = format.grouping ? (k - 1) / 3 : 0;
    if (k + marks + (negative ? 1 : 0) - format.integerPositions > widestFullExcess) return nothingBetween;
    return negative ? Between{-ceiling, -floor} : Between{floor, ceiling};
}

// One figure of a refresh that waits for the display update. The text of
// the refresh before, not yet on the screen, is written now where this one's
// is shorter, so that the characters it covered beyond the shorter text stay.
// Where the value lies between the values whose texts have the length of the
// text before, the two texts have one length: nothing is written, and what is
// remembered of the figure (that length and those values) holds for the new
// text as well, so the figure is not looked at any further. That costs its
// plain value and two comparisons. Otherwise both lengths are measured; the
// text before is made from `latest` only when it is to be written.
template <std::size_t figure>
void deferFigure(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals) {
    const double plain = figures[figure].of(totals);
    if (plain > summary.waitingLow[figure] && plain < summary.waitingHigh[figure]) return;
    const double value = valueOf<figure>(totals, summary.averages);
    const auto length = static_cast<std::uint8_t>(figureLength(figures[figure], value));
    if (summary.pending) {
        std::uint8_t waitingLength = summary.waitingLengths[figure];
        if (waitingLength == 0 || length < waitingLength) {
            const double waiting = valueOf<figure>(summary.latest, summary.averages);
            if (waitingLength == 0) waitingLength = static_cast<std::uint8_t>(figureLength(figures[figure], waiting));
            if (length < waitingLength) writeFigure(console, summary, figure, waiting);
        }
    }
    const Between same = sameLengthAs(figure, value);
    summary.waitingLow[figure] = same.low;
    summary.waitingHigh[figure] = same.high;
    summary.waitingLengths[figure] = length;
}

// Below this value a figure without decimals is written in full, not in an
// exponent form: its digits, their marks and the "%" of a text too wide.
constexpr double fullFormLimit(NumericFieldFormat format) {
    int k = 0;
    while (k + 1 + (format.grouping ? k / 3 : 0) <= format.integerPositions + widestFullExcess) ++k;
    double limit = 1;
    for (int i = 0; i < k; ++i) limit *= 10;
    return limit;
}

// Adds one to the number a text ends in, its marks passed over; false where
// the carry goes beyond its first digit, and the text is then to be made anew.
bool addOne(ShortText& text) {
    for (std::size_t i = text.length; i-- > 0;) {
        char& c = text.chars[i];
        if (c == ',') continue;
        if (c < '0' || c > '9') return false;
        if (c != '9') {
            ++c;
            return true;
        }
        c = '0';
    }
    return false;
}

// Where a figure without decimals goes from a whole number to the next one,
// as counts do, its text is the one before with one added to its digits, as
// long as their count stays: the same digits, marks, sign position and
// padding. Below the full form's limit the text is its digits in full, and
// whole numbers up to it are exact. Updates the figure's text and value where
// it is so.
template <std::size_t figure>
bool steppedUpByOne(ScreenSummary& summary, double value) {
    if constexpr (figures[figure].format.decimals != 0) {
        return false;
    } else {
        constexpr double limit = fullFormLimit(figures[figure].format);
        const double before = summary.values[figure];
        if (!(value < limit && before >= 0 && value == before + 1 && before == truncated(before))) return false;
        if (!addOne(summary.texts[figure])) return false;  // then made anew, as its value changed
        summary.values[figure] = value;
        summary.textUnits[figure] = 0;  // no longer those of the text
        return true;
    }
}

// Whether a figure with an exact value apart from its plain one (an
// average) surely keeps its text: its plain value rounds to the units of the
// field's last place that the text was made from, nonzero and below 2^23,
// and not within a millionth of a unit of a half (fieldUnitsOf). The exact
// value, a few units in a double's last place away, far less than that
// millionth at these magnitudes, then rounds to the same units with the same
// sign, and the text stays; its exact value, which takes far longer, is not
// made. The value kept for the figure is left as it was: the next value
// then differs from it, and the figure is looked at anew.
template <std::size_t figure>
bool plainKeepsText(const ScreenSummary& summary, const TransferTotals& totals) {
    if constexpr (figures[figure].exact == nullptr) {
        return false;
    } else {
        const double plain = figures[figure].of(totals);
        std::uint64_t units = 0;
        if (!fieldUnitsOf(figures[figure].format, plain, units) || units == 0 || units >= (std::uint64_t{1} << 23))
            return false;
        return (units << 1 | (plain < 0 ? 1 : 0)) + 1 == summary.textUnits[figure];
    }
}

}  // namespace

std::string_view streamBytes(ScreenSummary& summary, const TransferTotals& totals) {
    bool remake = summary.streamLength == 0;
    const TotalSet changed = remake ? ~TotalSet{0} : changedTotals(totals, summary.streamed);
    summary.streamed = totals;
    forEachFigure([&]<std::size_t figure>() {
        if ((changed & figures[figure].dependsOn) == 0) return;  // its value, text and bytes stay
        if (!remake && plainKeepsText<figure>(summary, totals)) return;
        const double value = valueOf<figure>(totals, summary.averages);
        if (!remake && steppedUpByOne<figure>(summary, value)) {
            copyText(summary.stream.data() + summary.streamOffsets[figure], summary.texts[figure]);
            return;
        }
        const std::size_t oldLength = summary.texts[figure].length;
        const ShortText& text = textOf(summary, figure, value);
        if (remake) return;
        if (text.length != oldLength) {
            remake = true;
            return;
        }
        copyText(summary.stream.data() + summary.streamOffsets[figure], text);
    });
    if (remake) {
        std::size_t length = 0;
        for (std::size_t figure = 0; figure < summaryFigureCount; ++figure) {
            const std::string_view lead = figures[figure].lead;
            std::memcpy(summary.stream.data() + length, lead.data(), lead.size());
            length += lead.size();
            summary.streamOffsets[figure] = length;
            const ShortText& text = summary.texts[figure];
            copyText(summary.stream.data() + length, text);
            length += text.length;
            summary.stream[length++] = '\r';
            summary.stream[length++] = '\n';
        }
        summary.streamLength = length;
    }
    return {summary.stream.data(), summary.streamLength};
}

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

void writeFigures(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals) {
    colour(console, yellow);
    forEachFigure([&]<std::size_t figure>() {
        writeFigure(console, summary, figure, valueOf<figure>(totals, summary.averages));
    });
}

// Only the figures whose totals changed since the last refresh are looked
// at: after a transfer, one direction's and the combined ones; in a batch of
// records, only those of them whose length may change within it.
void deferFigures(TextConsole& console, ScreenSummary& summary, const TransferTotals& totals) {
    colour(console, yellow);
    const TotalSet changed = changedTotals(totals, summary.latest);
    const FigureSet looked = summary.lookedAt;
    forEachFigure([&]<std::size_t figure>() {
        if ((changed & figures[figure].dependsOn) != 0 && (looked & FigureSet{1} << figure) != 0)
            deferFigure<figure>(console, summary, totals);
    });
    summary.latest = totals;
    summary.pending = true;
}

bool prepareForBatch(ScreenSummary& summary, const TransferTotals& start, const RecordBounds& batch) {
    const SummaryReach reach{uploadReach(start, batch), downloadReach(start, batch), totalBytesReach(start, batch)};
    // A figure whose totals stay those of the waiting refresh is not looked
    // at in any case, whatever is known of its length.
    const TotalSet moving = changedTotals(start, summary.latest) | totalsChangedBy(batch);
    FigureSet looked = 0;
    forEachFigure([&]<std::size_t figure>() {
        if ((moving & figures[figure].dependsOn) == 0) return;
        const Reach values = figures[figure].reach(reach);
        if (!(values.low > summary.waitingLow[figure] && values.high < summary.waitingHigh[figure]))
            looked |= FigureSet{1} << figure;
    });
    summary.lookedAt = looked;
    return looked == 0;
}

void writeWaitingFigures(TextConsole& console, ScreenSummary& summary) {
    if (!summary.pending) return;
    summary.pending = false;
    writeFigures(console, summary, summary.latest);
}

}  // namespace talwnd
