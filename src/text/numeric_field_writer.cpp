#include "text/numeric_field_writer.h"

namespace talwnd {
namespace {

void writeField(TextConsole& console, const ShortText& text) {
    writeText(console, text.view());
    lineEnd(console);
}

}  // namespace

void writeNumericField(TextConsole& console, NumericFieldFormat format, std::int32_t value) {
    writeField(console, formatNumericField(format, value));
}

void writeNumericField(TextConsole& console, NumericFieldFormat format, float value) {
    writeField(console, formatNumericField(format, value));
}

void writeNumericField(TextConsole& console, NumericFieldFormat format, double value) {
    writeField(console, formatNumericField(format, value));
}

}  // namespace talwnd
