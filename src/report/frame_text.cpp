#include "report/frame_text.h"

#include <string>

namespace talwnd {
namespace {

constexpr char doubleLine = '\xCD';  // ═
constexpr int innerWidth = 66;

std::string rule(char left, char fill, int count, char right) {
    std::string text(1, left);
    text.append(static_cast<std::size_t>(count), fill);
    text += right;
    return text;
}

}  // namespace

std::string_view dateBoxTopRule() {
    static const std::string text = rule('\xC9', doubleLine, 13, '\xBB');
    return text;
}

std::string_view dateBoxJoinRule() {
    static const std::string text = [] {
        std::string join = rule('\xCC', doubleLine, 13, '\xCA');
        join.append(52, doubleLine);
        join += '\xBB';
        return join;
    }();
    return text;
}

std::string_view doubleRule() {
    static const std::string text = rule('\xCC', doubleLine, innerWidth, '\xB9');
    return text;
}

std::string_view singleRule() {
    static const std::string text = rule('\xC7', '\xC4', innerWidth, '\xB6');
    return text;
}

std::string_view bottomRule() {
    static const std::string text = rule('\xC8', doubleLine, innerWidth, '\xBC');
    return text;
}

std::string_view emptyFrameRow() {
    static const std::string text = rule('\xBA', ' ', innerWidth, '\xBA');
    return text;
}

std::string_view titleRow() {
    static const std::string text = [] {
        std::string row(1, ' ');
        row += programTitle;
        row.resize(innerWidth, ' ');
        return row;
    }();
    return text;
}

}  // namespace talwnd
