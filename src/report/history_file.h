#pragma once
// The history file "talwnd.his": one boxed plain-text summary block appended
// per request.

#include <string_view>

#include "report/report_texts.h"
#include "text/text_console.h"

namespace talwnd {

// Appends the block with the given date text (ten characters). The screen
// continues in red afterwards.
void appendHistoryBlock(TextConsole& console, const ReportTexts& texts, std::string_view date);

}  // namespace talwnd
