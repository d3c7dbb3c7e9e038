#include "text/stream_display.h"

#include "text/full_write.h"

namespace talwnd {
namespace {

void writeOut(StreamDisplay& stream) {
    if (!stream.writeFailed && stream.buffer.length > 0)
        stream.writeFailed = !writeAll(stream.outputFd, stream.buffer.bytes.data(), stream.buffer.length);
    stream.buffer.length = 0;
}

void streamText(TextConsole& console, std::string_view text) {
    StreamDisplay& stream = *console.display.stream;
    if (stream.writeFailed) return;
    if (text.size() > stream.buffer.room()) {
        writeOut(stream);
        if (text.size() > OutputBuffer::capacity) {
            stream.writeFailed = !writeAll(stream.outputFd, text.data(), text.size());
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

void nothing(TextConsole&) {}

}  // namespace

void openStreamDisplay(TextConsole& console, StreamDisplay& stream, int outputFd) {
    stream.outputFd = outputFd;
    stream.writeFailed = false;
    stream.signals = {};
    stream.buffer.length = 0;
    ignoreInterrupt(stream.signals);
    ignoreFileSizeLimit(stream.signals);
    ignoreBrokenPipe(stream.signals);
    console.display = {streamText, streamLineEnd, nothing, updateStream, closeStream, nothing, false, nullptr, &stream};
}

}  // namespace talwnd
