/*
 * Draws the frame as consecutive lines from the top, without placing the cursor, so the order of
 * frameRows is the layout. Label rows are laid out at compile time and only written at run time.
 * Red is the resting colour between rows: drawFrame sets it first, and framedRow changes it for
 * its text and then restores it.
 */
#include "report/summary_frame.h"

#include <array>
#include <cstddef>
#include <span>

#include "report/frame_text.h"

namespace talwnd {
namespace {

constexpr auto insideWidth = static_cast<std::size_t>(frameInnerWidth);

// A label row's text runs from its first label to the end of the inside,
// spaces between.
struct LabelRow {
    std::array<char, insideWidth> chars{};
    std::size_t first = 0;  // the first label's place inside

    // Both views point into this row's chars, so the row must outlive them, as the constants below
    // do.
    std::string_view lead() const { return std::string_view(chars.data(), first); }
    std::string_view labels() const { return std::string_view(chars.data() + first, insideWidth - first); }
};

// Needs at least one label, with the leftmost listed first. A first label 3 columns past
// insideFirstColumn gives `first` = 3: three blanks of lead, then text from chars[3]. As the rows
// are constants, a label running past the inside fails to compile.
constexpr LabelRow labelRow(FrameRow frameRow) {
    const std::span<const PlacedLabel> labels = labelsOn(frameRow);
    LabelRow row;
    row.chars.fill(' ');
    row.first = static_cast<std::size_t>(labels[0].column - insideFirstColumn);
    for (const PlacedLabel& label : labels) {
        const auto at = static_cast<std::size_t>(label.column - insideFirstColumn);
        for (std::size_t i = 0; i < label.text.size(); ++i) row.chars[at + i] = label.text[i];
    }
    return row;
}

constexpr LabelRow uploadsRow = labelRow(FrameRow::uploads);
constexpr LabelRow downloadsRow = labelRow(FrameRow::downloads);
constexpr LabelRow totalRow = labelRow(FrameRow::total);
constexpr LabelRow timeRow = labelRow(FrameRow::time);

void colour(TextConsole& console, int foreground) { setColour(console, foreground, 0, 0); }

// The frame's sides, and between them `lead` in red, then `text` in the
// given colour, then `trail` in red.
void framedRow(TextConsole& console, std::string_view lead, int textColour, std::string_view text,
               std::string_view trail) {
    writeText(console, frameMargin);
    writeText(console, frameSide);
    writeText(console, lead);
    colour(console, textColour);
    writeText(console, text);
    // Back to red before the trail, so that the closing side and the next row are red too.
    colour(console, frameColour);
    writeText(console, trail);
    writeLine(console, frameSide);
}

void labels(TextConsole& console, const LabelRow& row) {
    // Lead and labels together always fill insideWidth, so no trail is needed.
    framedRow(console, row.lead(), labelColour, row.labels(), "");
}

// Sets no colour of its own and relies on red being current.
void rule(TextConsole& console, std::string_view rule) {
    writeText(console, frameMargin);
    writeLine(console, rule);
}

}  // namespace

void drawFrame(TextConsole& console, std::string_view date) {
    colour(console, frameColour);
    for (const FrameRow row : frameRows) {
        // There is no default: a row kind without a case would write no line, and the rows below
        // it would move up.
        switch (row) {
            case FrameRow::blank: writeLine(console, " "); break;
            case FrameRow::dateBoxTop: rule(console, dateBoxTopRule()); break;
            // Nothing pads or cuts the date: 2 blanks, 10 characters and 1 blank make 13 places,
            // and another length would shift the right side.
            case FrameRow::date: framedRow(console, "  ", figureColour, date, " "); break;
            case FrameRow::dateBoxJoin: rule(console, dateBoxJoinRule()); break;
            case FrameRow::title: framedRow(console, "", titleColour, titleRow(), ""); break;
            case FrameRow::doubleRule: rule(console, doubleRule()); break;
            case FrameRow::empty: rule(console, emptyFrameRow()); break;
            case FrameRow::uploads: labels(console, uploadsRow); break;
            case FrameRow::downloads: labels(console, downloadsRow); break;
            case FrameRow::singleRule: rule(console, singleRule()); break;
            case FrameRow::total: labels(console, totalRow); break;
            case FrameRow::time: labels(console, timeRow); break;
            case FrameRow::bottom: rule(console, bottomRule()); break;
        }
    }
}

}  // namespace talwnd
