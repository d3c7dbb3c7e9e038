#include "report/history_file.h"

#include <string>

#include "report/frame_text.h"
#include "report/report_file.h"

namespace talwnd {
namespace {

void writeFramed(ReportFile& file, std::string_view inner) { writeReportLine(file, joined({frameMargin, inner})); }

// Between the frame's sides, each label is followed by one space and its
// figure's text, two spaces before the next label and three before the
// side: the texts' lengths, not columns, place what follows them (the
// screen places each label at a column of its own).
std::string figuresRow(std::string_view lead, std::string_view label, const DirectionTexts& texts) {
    return joined({frameSide, lead, label, " ", texts.transfers, " ", bytesLabel, " ", texts.bytes, "  ", abortsLabel,
                   " ", texts.aborts, "  ", averageLabel, " ", texts.average, "   ", frameSide});
}

std::string timeRow(const ReportTexts& texts) {
    return joined({frameSide, " ", timeLabel, " ", texts.uploadTime, " ", uploadTimeLabel, " ", texts.downloadTime,
                   " ", downloadTimeLabel, "   ", frameSide});
}

}  // namespace

void appendHistoryBlock(TextConsole& console, const ReportTexts& texts, std::string_view date) {
    ReportFile file = openReportFile("talwnd.his", Step::openHistory, Step::writeHistory);
    // The file has no colours; the screen continues in the frame's.
    setColour(console, frameColour, 0, 0);
    for (const FrameRow row : frameRows) {
        switch (row) {
            case FrameRow::blank: writeReportLine(file, " "); break;
            case FrameRow::dateBoxTop: writeFramed(file, dateBoxTopRule()); break;
            case FrameRow::date: writeFramed(file, joined({frameSide, "  ", date, " ", frameSide})); break;
            case FrameRow::dateBoxJoin: writeFramed(file, dateBoxJoinRule()); break;
            case FrameRow::title: writeFramed(file, joined({frameSide, titleRow(), frameSide})); break;
            case FrameRow::doubleRule: writeFramed(file, doubleRule()); break;
            case FrameRow::empty: writeFramed(file, emptyFrameRow()); break;
            case FrameRow::uploads: writeFramed(file, figuresRow(" ", uploadsLabel, texts.uploads)); break;
            case FrameRow::downloads: writeFramed(file, figuresRow(" ", downloadsLabel, texts.downloads)); break;
            case FrameRow::singleRule: writeFramed(file, singleRule()); break;
            case FrameRow::total: writeFramed(file, figuresRow("   ", totalLabel, texts.combined)); break;
            case FrameRow::time: writeFramed(file, timeRow(texts)); break;
            case FrameRow::bottom: writeFramed(file, bottomRule()); break;
        }
    }
    closeReportFile(file);
}

}  // namespace talwnd
