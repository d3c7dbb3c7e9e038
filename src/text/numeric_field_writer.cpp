#include "text/numeric_field_writer.h"

namespace talwnd {
void writeNumericField(TextConsole& console, const ShortText& fieldText) {
    writeText(console, fieldText.view());
    lineEnd(console);
}

void writeNumericField(TextConsole& console, NumericFieldFormat format, std::int32_t value) {
    writeNumericField(console, formatNumericField(format, value));
}

void writeNumericField(TextConsole& console, NumericFieldFormat format, float value) {
    writeNumericField(console, formatNumericField(format, value));
}

void writeNumericField(TextConsole& console, NumericFieldFormat format, double value) {
    writeNumericField(console, formatNumericField(format, value));
}

}  // namespace talwnd
