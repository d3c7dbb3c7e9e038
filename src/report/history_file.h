#pragma once
// The history file "talwnd.his": one boxed plain-text summary block appended
// per request.

#include <array>
#include <string>
#include <string_view>

#include "report/frame_text.h"
#include "report/report_texts.h"
#include "text/text_console.h"

namespace talwnd {

// The block's lines, without their line ends, with the given date text (ten
// characters): what the file gets, and what a display that cannot draw the
// summary shows of it.
std::array<std::string, frameRows.size()> historyBlockLines(const ReportTexts& texts, std::string_view date);

// Appends the block with the given date text (ten characters). The screen
// continues in red afterwards.
void appendHistoryBlock(TextConsole& console, const ReportTexts& texts, std::string_view date);

}  // namespace talwnd
