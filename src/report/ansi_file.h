#pragma once
// The ANSI screen file "talwnd.ans": one coloured copy of the summary screen
// appended per request, drawn by absolute cursor positioning.

#include <string_view>

#include "report/report_texts.h"
#include "text/text_console.h"

namespace talwnd {

// Appends the screen with the given date text (ten characters).
void appendAnsiScreen(TextConsole& console, const ReportTexts& texts, std::string_view date);

}  // namespace talwnd
