#pragma once
// A log on disk for the microbenchmarks that read one.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace talwnd {

// "bimodem.log" of `size` bytes of `lines` repeated, in a fresh directory
// that the process works in while the log lasts.
struct ScratchLog {
    int before = ::open(".", O_RDONLY | O_DIRECTORY);
    char directory[32] = "/tmp/talwnd_bench.XXXXXX";

    ScratchLog(std::string_view lines, std::size_t size) {
        if (before < 0 || ::mkdtemp(directory) == nullptr || ::chdir(directory) != 0) std::abort();
        std::FILE* file = std::fopen("bimodem.log", "wb");
        for (std::size_t written = 0; written + lines.size() <= size; written += lines.size())
            std::fwrite(lines.data(), 1, lines.size(), file);
        if (std::fclose(file) != 0) std::abort();
    }
    ~ScratchLog() {
        ::unlink("bimodem.log");
        if (::fchdir(before) != 0) std::abort();
        ::rmdir(directory);
        ::close(before);
    }
};

}  // namespace talwnd
