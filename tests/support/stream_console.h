#pragma once
// A text console whose output is redirected to the file "stream" in the
// current directory, as when the standard output is not a terminal.

#include <memory>
#include <string>

#include "text/stream_display.h"
#include "text/text_console.h"

namespace talwnd::testing {

struct StreamConsole {
    StreamConsole();
    StreamConsole(const StreamConsole&) = delete;
    StreamConsole& operator=(const StreamConsole&) = delete;

    std::unique_ptr<StreamDisplay> display = std::make_unique<StreamDisplay>();
    TextConsole console;
    int stream = -1;
};

// Closes the console's display and gives what reached the stream.
std::string closeStreamConsole(StreamConsole& console);

}  // namespace talwnd::testing
