/*
 * Points a stream display at a freshly truncated file, then closes the display before its
 * descriptor and reads back what was written.
 */
#include "support/stream_console.h"

#include <fcntl.h>
#include <unistd.h>

#include "support/scratch_directory.h"

namespace talwnd::testing {

StreamConsole::StreamConsole() : stream(open("stream", O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
    openStreamDisplay(console, *display, stream);
}

std::string closeStreamConsole(StreamConsole& console) {
    closeDisplay(console.console);
    close(console.stream);
    return readFile("stream");
}

}  // namespace talwnd::testing
