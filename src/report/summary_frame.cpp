#include "report/summary_frame.h"

#include <array>
#include <cstddef>

#include "report/frame_text.h"

namespace talwnd {
namespace {

// A label and the screen column (from 1) it starts in.
struct PlacedLabel {
    std::string_view text;
    int column;
};

// Inside the frame, from the column after its left side (7) to the one
// before its right side (72).
constexpr int insideFirstColumn = static_cast<int>(frameMargin.size()) + 2;
constexpr std::size_t insideWidth = 66;

// The screen places each label at a column of its own, the figures' fields
// standing between them (the history and ANSI files join labels and figure
// texts instead). A label row's text runs from its first label to the end
// of the inside, spaces between.
struct LabelRow {
    std::array<char, insideWidth> chars{};
    std::size_t first = 0;  // the first label's place inside

    std::string_view lead() const { return std::string_view(chars.data(), first); }
    std::string_view labels() const { return std::string_view(chars.data() + first, insideWidth - first); }
};

template <std::size_t count>
constexpr LabelRow labelRow(const std::array<PlacedLabel, count>& labels) {
    LabelRow row;
    row.chars.fill(' ');
    row.first = static_cast<std::size_t>(labels[0].column - insideFirstColumn);
    for (const PlacedLabel& label : labels) {
        const auto at = static_cast<std::size_t>(label.column - insideFirstColumn);
        for (std::size_t i = 0; i < label.text.size(); ++i) row.chars[at + i] = label.text[i];
    }
    return row;
}

constexpr LabelRow uploadsRow = labelRow(std::array<PlacedLabel, 4>{
    {{uploadsLabel, 8}, {bytesLabel, 23}, {abortsLabel, 43}, {averageLabel, 56}}});
constexpr LabelRow downloadsRow = labelRow(std::array<PlacedLabel, 4>{
    {{downloadsLabel, 8}, {bytesLabel, 23}, {abortsLabel, 43}, {averageLabel, 56}}});
constexpr LabelRow totalRow = labelRow(std::array<PlacedLabel, 4>{
    {{totalLabel, 10}, {bytesLabel, 23}, {abortsLabel, 43}, {averageLabel, 56}}});
constexpr LabelRow timeRow = labelRow(std::array<PlacedLabel, 3>{
    {{timeLabel, 8}, {uploadTimeLabel, 40}, {downloadTimeLabel, 61}}});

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
    colour(console, frameColour);
    writeText(console, trail);
    writeLine(console, frameSide);
}

void labels(TextConsole& console, const LabelRow& row) {
    framedRow(console, row.lead(), labelColour, row.labels(), "");
}

void rule(TextConsole& console, std::string_view rule) {
    writeText(console, frameMargin);
    writeLine(console, rule);
}

}  // namespace

void drawFrame(TextConsole& console, std::string_view date) {
    colour(console, frameColour);
    for (const FrameRow row : frameRows) {
        switch (row) {
            case FrameRow::blank: writeLine(console, " "); break;
            case FrameRow::dateBoxTop: rule(console, dateBoxTopRule()); break;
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
