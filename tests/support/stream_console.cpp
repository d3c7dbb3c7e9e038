#include "support/stream_console.h"

#include <fcntl.h>
#include <unistd.h>

#include "support/scratch_directory.h"

namespace talwnd::testing {

StreamConsole::StreamConsole()
    : stream(open("stream", O_WRONLY | O_CREAT | O_TRUNC, 0644)), input(open("/dev/null", O_RDONLY)) {
    openConsoleOutput(*output, input, stream);
    console.output = output.get();
    console.screenBypassed = true;
}

std::string closeStreamConsole(StreamConsole& console) {
    closeConsoleOutput(console.console);
    close(console.stream);
    close(console.input);
    return readFile("stream");
}

}  // namespace talwnd::testing
