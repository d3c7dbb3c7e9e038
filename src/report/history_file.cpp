#include "report/history_file.h"

#include "report/report_file.h"

namespace talwnd {
namespace {

std::string framed(std::string_view inner) { return joined({frameMargin, inner}); }

// Between the frame's sides, each label is followed by one space and its
// figure's text, two spaces before the next label and three before the
// side: the texts' lengths, not columns, place what follows them (the
// screen places each label at a column of its own).
template <FrameRow row>
std::string figuresRow(std::string_view lead, std::string_view label, const ReportTexts& texts) {
    const auto [transfers, bytes, aborts, average] = reportTextsOn<row>(texts);
    return joined({frameSide, lead, label, " ", transfers, " ", bytesLabel, " ", bytes, "  ", abortsLabel, " ",
                   aborts, "  ", averageLabel, " ", average, "   ", frameSide});
}

std::string timeRow(const ReportTexts& texts) {
    const auto [uploadTime, downloadTime] = reportTextsOn<FrameRow::time>(texts);
    return joined({frameSide, " ", timeLabel, " ", uploadTime, " ", uploadTimeLabel, " ", downloadTime, " ",
                   downloadTimeLabel, "   ", frameSide});
}

// No default: a row without its case is a compiler warning.
std::string lineOf(FrameRow row, const ReportTexts& texts, std::string_view date) {
    switch (row) {
        case FrameRow::blank: return " ";
        case FrameRow::dateBoxTop: return framed(dateBoxTopRule());
        case FrameRow::date: return framed(joined({frameSide, "  ", date, " ", frameSide}));
        case FrameRow::dateBoxJoin: return framed(dateBoxJoinRule());
        case FrameRow::title: return framed(joined({frameSide, titleRow(), frameSide}));
        case FrameRow::doubleRule: return framed(doubleRule());
        case FrameRow::empty: return framed(emptyFrameRow());
        case FrameRow::uploads: return framed(figuresRow<FrameRow::uploads>(" ", uploadsLabel, texts));
        case FrameRow::downloads: return framed(figuresRow<FrameRow::downloads>(" ", downloadsLabel, texts));
        case FrameRow::singleRule: return framed(singleRule());
        case FrameRow::total: return framed(figuresRow<FrameRow::total>("   ", totalLabel, texts));
        case FrameRow::time: return framed(timeRow(texts));
        case FrameRow::bottom: return framed(bottomRule());
    }
    return {};
}

}  // namespace

std::array<std::string, frameRows.size()> historyBlockLines(const ReportTexts& texts, std::string_view date) {
    std::array<std::string, frameRows.size()> lines;
    for (std::size_t i = 0; i < frameRows.size(); ++i) lines[i] = lineOf(frameRows[i], texts, date);
    return lines;
}

void appendHistoryBlock(TextConsole& console, const ReportTexts& texts, std::string_view date) {
    ReportFile file = openReportFile(console, "talwnd.his", Step::openHistory, Step::writeHistory);
    // The file has no colours; the screen continues in the frame's.
    setColour(console, frameColour, 0, 0);
    for (const std::string& line : historyBlockLines(texts, date)) writeReportLine(file, line);
    closeReportFile(file);
}

}  // namespace talwnd
