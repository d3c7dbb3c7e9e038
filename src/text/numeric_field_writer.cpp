/*
 * Hands an already formatted figure to the console, then ends its line.
 */
#include "text/numeric_field_writer.h"

namespace talwnd {

void writeNumericField(TextConsole& console, const ShortText& fieldText) {
    writeText(console, fieldText.view());
    lineEnd(console);
}

}  // namespace talwnd
