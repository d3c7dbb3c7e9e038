/*
 * Opens a DocumentDisplay on a pipe or on a device that refuses writes, drives it through a
 * TextConsole, and checks what reaches the output, which signals are ignored and what closing
 * returns. Frame text is read back from the console's screen model, a document from the pipe. A
 * failed write shows up in the value closeDisplay returns, so each case goes through open, write
 * and close in that order.
 */
#include "text/document_display.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <string>

#include "support/pseudo_terminal.h"
#include "support/screen_rows.h"

namespace talwnd {
namespace {

// With a null new action, sigaction only reports the disposition, so asking does not change it.
bool ignored(int signal) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

// The console's text stays in the model; the output gets the document
// alone, at once. Ctrl-C and a closed pipe are ignored while it is open.
TEST(DocumentDisplay, TheOutputGetsTheDocumentAlone) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // SIGINT has to start out unignored, or the check after closeDisplay could not tell that it
    // was given back.
    ASSERT_FALSE(ignored(SIGINT));
    auto document = std::make_unique<DocumentDisplay>();
    TextConsole console;
    openDocumentDisplay(console, *document, pipeEnds[1]);
    EXPECT_TRUE(ignored(SIGINT));
    EXPECT_TRUE(ignored(SIGPIPE));
    EXPECT_FALSE(keyWaitPossible(console));
    clearScreen(console);
    placeCursor(console, 3, 5);
    writeText(console, "frame");
    lineEnd(console);
    updateDisplay(console);
    continueBelowSummary(console);
    writeText(console, "more");
    EXPECT_EQ(testing::drain(pipeEnds[0], 10), "");
    EXPECT_EQ(testing::rowText(console, 3), "    frame");
    writeDocument(console, "{\"failure\": null}\n");
    EXPECT_EQ(testing::drain(pipeEnds[0], 10), "{\"failure\": null}\n");
    EXPECT_EQ(closeDisplay(console), 0);
    EXPECT_FALSE(ignored(SIGINT));
    EXPECT_FALSE(ignored(SIGPIPE));
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

// A refused write is the display's refusal, for the run's end to report.
TEST(DocumentDisplay, ARefusedWriteIsTheRefusal) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    // Opening /dev/full succeeds and each write to it fails with ENOSPC, so the refusal comes from
    // the write.
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const struct {
        const char* name;
        int fd;
        int refusal;
    } cases[] = {{"closed pipe", pipeEnds[1], EPIPE}, {"full device", full, ENOSPC}};
    for (const auto& c : cases) {
        auto document = std::make_unique<DocumentDisplay>();
        TextConsole console;
        openDocumentDisplay(console, *document, c.fd);
        writeDocument(console, "{}\n");
        EXPECT_EQ(closeDisplay(console), c.refusal) << c.name;
    }
    ::close(pipeEnds[1]);
    ::close(full);
}

}  // namespace
}  // namespace talwnd
