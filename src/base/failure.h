#pragma once
// Every failed step ends the run through one path: it throws a Failure,
// which the run sequence catches and reports.

#include <cstdint>
#include <string_view>

namespace talwnd {

enum class FailureText : std::uint8_t {
    fileNotFound,
    permissionDenied,
    pathFileAccessError,
    pathNotFound,
    tooManyFiles,
    diskFull,
    diskNotReady,
    diskMediaError,
    deviceUnavailable,
    deviceFault,
    deviceIoError,
    overflow,
    typeMismatch,
    illegalFunctionCall,
};

// The steps that can fail. The value is the location written after
// " at address ", four hexadecimal digits, ":", four more.
enum class Step : std::uint32_t {
    openLog = 0x0001'0010,
    readLog = 0x0001'0020,
    byteField = 0x0002'0010,
    secondsField = 0x0002'0020,
    minutesField = 0x0002'0030,
    rateField = 0x0002'0040,
    addTransfer = 0x0002'0050,
    countAbort = 0x0002'0060,
    setColour = 0x0003'0010,
    placeCursor = 0x0003'0020,
    environment = 0x0003'0030,
    openHistory = 0x0004'0010,
    writeHistory = 0x0004'0020,
    openAnsi = 0x0004'0110,
    writeAnsi = 0x0004'0120,
};

struct Failure {
    FailureText text;
    Step step;
};

[[noreturn]] void fail(FailureText text, Step step);

std::string_view failureTextOf(FailureText text);

// What a file operation was doing when the system refused it.
enum class FileOperation : std::uint8_t { openForReading, read, openForAppending, write };

// Whether the current directory still exists, which decides between two
// texts for a name that is not found.
enum class CurrentDirectory : std::uint8_t { present, removed };

// The failure text for an errno value of a file operation in the current
// directory: the whole table, and nothing but the table.
FailureText failureTextForError(int error, FileOperation operation, CurrentDirectory directory);
// The same for an errno value that a file operation has just returned, with
// the current directory looked at now.
FailureText failureTextForError(int error, FileOperation operation);

}  // namespace talwnd
