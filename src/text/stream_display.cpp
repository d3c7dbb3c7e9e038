#include "text/stream_display.h"


namespace talwnd {
namespace {

// A block of refreshes made on another thread is written from where it is:
// copied, its bytes would travel to this processor and back to the one that
// makes the next block there.
constexpr std::size_t directWriteSize = 16 * 1024;

DisplayOutput& outputOf(const TextConsole& console) { return displayState<StreamDisplay>(console.display).output; }

void streamText(TextConsole& console, std::string_view text) {
    DisplayOutput& output = outputOf(console);
    if (output.refusal != 0) return;
    if (text.size() >= directWriteSize) {
        writeOut(output);
        writeToOutput(output, text.data(), text.size());
        return;
    }
    if (text.size() > output.buffer.room()) writeOut(output);
    output.buffer.append(text);
}

void streamLineEnd(TextConsole& console) { streamText(console, "\r\n"); }

void updateStream(TextConsole& console) { writeOut(outputOf(console)); }

void closeStream(TextConsole& console) {
    StreamDisplay& stream = displayState<StreamDisplay>(console.display);
    writeOut(stream.output);
    giveSignalsBack(stream.signals);
}

int streamRefusal(const TextConsole& console) { return outputOf(console).refusal; }

void nothing(TextConsole&) {}
bool never(const TextConsole&) { return false; }

// Standard error is not the stream: the message goes out now.
const DisplayOperations streamOperations{
    .text = streamText,
    .lineEnd = streamLineEnd,
    .cleared = nothing,
    .update = updateStream,
    .close = closeStream,
    .keyWaitPossible = never,
    .awaitKey = nothing,
    .continueBelow = nothing,
    .refusal = streamRefusal,
    .note = noteAtOnce,
    .redrawAll = nothing,
};

}  // namespace

void openStreamDisplay(TextConsole& console, StreamDisplay& stream, int outputFd) {
    openOutput(stream.output, outputFd);
    takeDisplaySignals(stream.signals, std::nullopt);
    console.display = {&streamOperations, &stream};
}

}  // namespace talwnd
