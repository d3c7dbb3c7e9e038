/*
 * Builds the fixed rows of the summary's frame as code page 437 bytes. Each row is made on the
 * first call for it and kept in a static string, so the views handed out stay valid after the call
 * and later calls build nothing.
 */
#include "report/frame_text.h"

#include <string>

namespace talwnd {
namespace {

constexpr char doubleLine = '\xCD';  // ═

std::string rule(char left, char fill, int count, char right) {
    std::string text(1, left);
    text.append(static_cast<std::size_t>(count), fill);
    text += right;
    return text;
}

}  // namespace

std::string_view dateBoxTopRule() {
    static const std::string text = rule('\xC9', doubleLine, dateBoxInnerWidth, '\xBB');
    return text;
}

std::string_view dateBoxJoinRule() {
    static const std::string text = [] {
        std::string join = rule('\xCC', doubleLine, dateBoxInnerWidth, '\xCA');
        // The box and the corner under its right side are already there: 66 - 13 - 1 = 52 more,
        // and the row is 68 characters long like the other rules.
        join.append(static_cast<std::size_t>(frameInnerWidth - dateBoxInnerWidth - 1), doubleLine);
        join += '\xBB';
        return join;
    }();
    return text;
}

std::string_view doubleRule() {
    static const std::string text = rule('\xCC', doubleLine, frameInnerWidth, '\xB9');
    return text;
}

std::string_view singleRule() {
    static const std::string text = rule('\xC7', '\xC4', frameInnerWidth, '\xB6');
    return text;
}

std::string_view bottomRule() {
    static const std::string text = rule('\xC8', doubleLine, frameInnerWidth, '\xBC');
    return text;
}

std::string_view emptyFrameRow() {
    static const std::string text = rule('\xBA', ' ', frameInnerWidth, '\xBA');
    return text;
}

std::string_view titleRow() {
    static const std::string text = [] {
        std::string row(1, ' ');
        row += programTitle;
        // Without sides, unlike the other rows: 66 characters, which the caller frames.
        row.resize(static_cast<std::size_t>(frameInnerWidth), ' ');
        return row;
    }();
    return text;
}

}  // namespace talwnd
