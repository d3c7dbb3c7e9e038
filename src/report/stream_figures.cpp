#include "report/stream_figures.h"

#include <cstdint>
#include <cstring>

#include "base/whole_part.h"
#include "text/numeric_field.h"

namespace talwnd {
namespace {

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
template <std::size_t f>
bool steppedUpByOne(ScreenSummary& summary, double value) {
    constexpr NumericFieldFormat format = screenFigures[f].screen.format;
    if constexpr (format.decimals != 0) {
        return false;
    } else {
        constexpr double limit = fullFormLimit(format);
        const double before = summary.values[f];
        if (!(value < limit && before >= 0 && value == before + 1 && before == truncated(before))) return false;
        if (!addOne(summary.texts[f])) return false;  // then made anew, as its value changed
        summary.values[f] = value;
        summary.textUnits[f] = 0;  // no longer those of the text
        return true;
    }
}

// Whether a derived figure surely keeps its text: its plain value rounds to
// the units of the field's last place that the text was made from, nonzero
// and below 2^23, and not within a millionth of a unit of a half
// (fieldUnitsOf). The exact value, a few units in a double's last place
// away, far less than that millionth at these magnitudes, then rounds to
// the same units with the same sign, and the text stays; its exact value,
// which may take far longer, is not made. The value kept for the figure is
// left as it was: the next value then differs from it, and the figure is
// looked at anew.
template <std::size_t f>
bool plainKeepsText(const ScreenSummary& summary, const TransferTotals& totals) {
    if constexpr (screenFigures[f].value.kind == FigureKind::total) {
        return false;
    } else {
        const double plain = plainValueOf<f>(totals);
        constexpr NumericFieldFormat format = screenFigures[f].screen.format;
        std::uint64_t units = 0;
        if (!fieldUnitsOf(format, plain, units) || units == 0 || units >= (std::uint64_t{1} << 23))
            return false;
        return unitsKey(units, plain < 0) == summary.textUnits[f];
    }
}

}  // namespace

std::string_view streamBytes(ScreenSummary& summary, const TransferTotals& totals) {
    bool remake = summary.streamLength == 0;
    const TotalSet changed = remake ? everyTotal : changedTotals(totals, summary.streamed);
    summary.streamed = totals;
    forEachScreenFigure([&]<std::size_t f>() {
        if ((changed & totalsShownBy(screenFigures[f].value)) == 0) return;  // its value, text and bytes stay
        if (!remake && plainKeepsText<f>(summary, totals)) return;
        const double value = exactValueOf<f>(totals, summary.averages);
        if (!remake && steppedUpByOne<f>(summary, value)) {
            copyText(summary.stream.data() + summary.streamOffsets[f], summary.texts[f]);
            return;
        }
        const std::size_t oldLength = summary.texts[f].length;
        const ShortText& text = textOf<f>(summary, value);
        if (remake) return;
        if (text.length != oldLength) {
            remake = true;
            return;
        }
        copyText(summary.stream.data() + summary.streamOffsets[f], text);
    });
    if (remake) {
        std::size_t length = 0;
        forEachScreenFigure([&]<std::size_t f>() {
            constexpr std::string_view lead = screenFigures[f].screen.lead;
            std::memcpy(summary.stream.data() + length, lead.data(), lead.size());
            length += lead.size();
            summary.streamOffsets[f] = length;
            const ShortText& text = summary.texts[f];
            copyText(summary.stream.data() + length, text);
            length += text.length;
            summary.stream[length++] = '\r';
            summary.stream[length++] = '\n';
        });
        summary.streamLength = length;
    }
    return {summary.stream.data(), summary.streamLength};
}

}  // namespace talwnd
