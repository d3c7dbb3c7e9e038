#include "text/stream_display.h"

namespace talwnd {
namespace {

// A block of refreshes made on another thread is written from where it is:
// copied, its bytes would travel to this processor and back to the one that
// makes the next block there.
constexpr std::size_t directWriteSize = 16 * 1024;

void streamText(TextConsole& console, std::string_view text) {
    DisplayOutput& output = console.display.stream->output;
    if (output.writeFailed) return;
    if (text.size() >= directWriteSize) {
        writeOut(output);
        writeToOutput(output, text.data(), text.size());
        return;
    }
    if (text.size() > output.buffer.room()) writeOut(output);
    output.buffer.append(text);
}

void streamLineEnd(TextConsole& console) { streamText(console, "\r\n"); }

void updateStream(TextConsole& console) { writeOut(console.display.stream->output); }

void closeStream(TextConsole& console) {
    StreamDisplay& stream = *console.display.stream;
    writeOut(stream.output);
    giveSignalsBack(stream.signals);
}

bool streamRefused(const TextConsole& console) { return outputRefused(console.display.stream->output); }

void nothing(TextConsole&) {}

}  // namespace

void openStreamDisplay(TextConsole& console, StreamDisplay& stream, int outputFd) {
    openOutput(stream.output, outputFd);
    stream.signals = {};
    ignoreInterrupt(stream.signals);
    ignoreFileSizeLimit(stream.signals);
    ignoreBrokenPipe(stream.signals);
    console.display = {streamText,   streamLineEnd, nothing, updateStream, closeStream, nothing,
                       nothing,      streamRefused, false,   nullptr,      &stream};
}

}  // namespace talwnd
