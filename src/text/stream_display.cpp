#include "text/stream_display.h"

#include <cerrno>

#include "text/full_write.h"

namespace talwnd {
namespace {

// A refusal stops the output for the rest of the run, not the run.
void writeToOutput(StreamDisplay& stream, const char* bytes, std::size_t length) {
    if (writeAll(stream.outputFd, bytes, length)) return;
    stream.readerGone = errno == EPIPE;
    stream.writeFailed = true;
}

void writeOut(StreamDisplay& stream) {
    if (!stream.writeFailed && stream.buffer.length > 0)
        writeToOutput(stream, stream.buffer.bytes.data(), stream.buffer.length);
    stream.buffer.length = 0;
}

void streamText(TextConsole& console, std::string_view text) {
    StreamDisplay& stream = *console.display.stream;
    if (stream.writeFailed) return;
    if (text.size() > stream.buffer.room()) {
        writeOut(stream);
        if (text.size() > OutputBuffer::capacity) {
            writeToOutput(stream, text.data(), text.size());
            return;
        }
    }
    stream.buffer.append(text);
}

void streamLineEnd(TextConsole& console) { streamText(console, "\r\n"); }

void updateStream(TextConsole& console) { writeOut(*console.display.stream); }

void closeStream(TextConsole& console) {
    StreamDisplay& stream = *console.display.stream;
    writeOut(stream);
    giveSignalsBack(stream.signals);
}

bool streamRefused(const TextConsole& console) {
    const StreamDisplay& stream = *console.display.stream;
    return stream.writeFailed && !stream.readerGone;
}

void nothing(TextConsole&) {}

}  // namespace

void openStreamDisplay(TextConsole& console, StreamDisplay& stream, int outputFd) {
    stream.outputFd = outputFd;
    stream.writeFailed = false;
    stream.readerGone = false;
    stream.signals = {};
    stream.buffer.length = 0;
    ignoreInterrupt(stream.signals);
    ignoreFileSizeLimit(stream.signals);
    ignoreBrokenPipe(stream.signals);
    console.display = {streamText,   streamLineEnd, nothing, updateStream, closeStream, nothing,
                       nothing,      streamRefused, false,   nullptr,      &stream};
}

}  // namespace talwnd
