/*
 * Turns the line of a completed transfer into numbers by one of two paths. A full line whose
 * fields are all plain text is taken in one go; any other line goes field by field through
 * convertField, where an overflow or a type mismatch ends the run with the step of that field. The
 * first path writes to the transfer only after every check has passed.
 */
#include "log/log_scanner.h"

#include "base/failure.h"
#include "log/field_conversion.h"
#include "log/stored_value.h"

namespace talwnd {
namespace {

double fieldNumber(const LogLine& line, Columns columns, Step step) {
    const FieldNumber number = convertField(lineField(line, columns));
    if (number.error == FieldError::overflow) fail(FailureText::overflow, step);
    if (number.error == FieldError::typeMismatch) fail(FailureText::typeMismatch, step);
    return number.value;
}

float singleFieldNumber(const LogLine& line, Columns columns, Step step) {
    float value = 0;
    store(value, fieldNumber(line, columns, step), step);
    return value;
}

// The shapes of the plain texts taken a word at a time.
static_assert(logColumns.bytes.width() == 7 && logColumns.rate.width() == 7);
static_assert(logColumns.minutes.width() == 2 && logColumns.seconds.width() == 2);
// The rate ends at the last kept byte, 37, so the length test in plainTransferOf proves that all
// four fields lie inside the line.
static_assert(logColumns.rate.last == keptLineBytes);

// A full line whose four fields are plain texts, as nearly every transfer
// line is: a whole byte count, whole minutes and seconds below 100.
bool plainTransferOf(const LogLine& line, CompletedTransfer& transfer) {
    const char* const bytes = line.bytes.data();
    PlainNumber count;
    PlainNumber rate;
    std::uint32_t minutes;
    std::uint32_t seconds;
    // The length is tested first because bytes past it may be left from an earlier line;
    // count.decimals is read only after count has been filled.
    if (line.length != keptLineBytes || !plainSevenCharacters(bytes + logColumns.bytes.offset(), count) ||
        count.decimals != 0 || !plainTwoCharacters(bytes + logColumns.minutes.offset(), minutes) ||
        !plainTwoCharacters(bytes + logColumns.seconds.offset(), seconds) ||
        !plainSevenCharacters(bytes + logColumns.rate.offset(), rate))
        return false;
    transfer.bytes = static_cast<std::int32_t>(count.digits);  // at most 9999999
    transfer.minutes = static_cast<float>(minutes);           // exact
    transfer.seconds = static_cast<float>(seconds);
    transfer.rate = plainValue(rate);
    return true;
}

}  // namespace

CompletedTransfer completedTransferOf(const LogLine& line) {
    CompletedTransfer transfer;
    if (plainTransferOf(line, transfer)) return transfer;
    // The order decides which failure is reported: where seconds and minutes are both bad, the run
    // ends with secondsField.
    transfer.bytes = storeInteger(fieldNumber(line, logColumns.bytes, Step::byteField), Step::byteField);
    transfer.seconds = singleFieldNumber(line, logColumns.seconds, Step::secondsField);
    transfer.minutes = singleFieldNumber(line, logColumns.minutes, Step::minutesField);
    transfer.rate = fieldNumber(line, logColumns.rate, Step::rateField);
    return transfer;
}

}  // namespace talwnd
