/*
 * Tells log lines apart by single characters at fixed positions and turns a transfer line into
 * numbers. completedTransferOf first tries the word-at-a-time path for full lines and otherwise
 * converts field by field, where a failure is reported with the step of its field.
 */
#include "log/log_scanner.h"

#include "base/failure.h"
#include "log/field_conversion.h"
#include "log/stored_value.h"

namespace talwnd {
namespace {

// A field the line is too short for arrives as empty text, which converts to 0 without an error.
double fieldNumber(const LogLine& line, std::size_t first, std::size_t last, Step step) {
    const FieldNumber number = convertField(lineField(line, first, last));
    if (number.error == FieldError::overflow) fail(FailureText::overflow, step);
    if (number.error == FieldError::typeMismatch) fail(FailureText::typeMismatch, step);
    return number.value;
}

float singleFieldNumber(const LogLine& line, std::size_t first, std::size_t last, Step step) {
    float value = 0;
    store(value, fieldNumber(line, first, last, step), step);
    return value;
}

}  // namespace

bool isSkipLine(const LogLine& line) {
    // The length is tested first because bytes past it may be left over from other text.
    return line.length >= 1 && (line.bytes[0] == 'D' || line.bytes[0] == 'C');
}

bool isAbortLine(const LogLine& line) {
    return line.length >= 10 && line.bytes[8] == ' ' && line.bytes[9] == '0';
}

Direction directionOf(const LogLine& line) {
    const bool upload = line.length >= 12 && (line.bytes[11] == 'S' || line.bytes[11] == 's');
    return upload ? Direction::upload : Direction::download;
}

// A full line whose four fields are plain texts, as nearly every transfer
// line is: a whole byte count, whole minutes and seconds below 100.
bool plainTransferOf(const LogLine& line, CompletedTransfer& transfer) {
    const char* const bytes = line.bytes.data();
    PlainNumber count;
    PlainNumber rate;
    std::uint32_t minutes;
    std::uint32_t seconds;
    // The length check has to come first: the plain readers take a fixed number of bytes and know
    // nothing of the line's end. Offsets count from 0, so 14 is position 15.
    if (line.length != keptLineBytes || !plainSevenCharacters(bytes + 14, count) || count.decimals != 0 ||
        !plainTwoCharacters(bytes + 25, minutes) || !plainTwoCharacters(bytes + 28, seconds) ||
        !plainSevenCharacters(bytes + 30, rate))
        return false;
    transfer.bytes = static_cast<std::int32_t>(count.digits);  // at most 9999999
    transfer.minutes = static_cast<float>(minutes);           // exact
    transfer.seconds = static_cast<float>(seconds);
    transfer.rate = plainValue(rate);
    return true;
}

CompletedTransfer completedTransferOf(const LogLine& line) {
    CompletedTransfer transfer;
    // The transfer is written only once all four fields have passed, so a refusal here leaves
    // nothing half filled.
    if (plainTransferOf(line, transfer)) return transfer;
    // With several bad fields, this order decides which step the failure names: bytes, seconds,
    // minutes, rate, although minutes stand before seconds in the line.
    transfer.bytes = storeInteger(fieldNumber(line, 15, 21, Step::byteField), Step::byteField);
    transfer.seconds = singleFieldNumber(line, 29, 30, Step::secondsField);
    transfer.minutes = singleFieldNumber(line, 26, 27, Step::minutesField);
    transfer.rate = fieldNumber(line, 31, 37, Step::rateField);
    return transfer;
}

}  // namespace talwnd
