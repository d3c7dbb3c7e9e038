#pragma once
// A fresh temporary directory that a test works in: created and entered on
// construction, left and removed on destruction.

#include <filesystem>
#include <string>
#include <string_view>

namespace talwnd::testing {

struct ScratchDirectory {
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::filesystem::path path;
    std::filesystem::path previous;
};

void writeFile(const std::filesystem::path& path, std::string_view bytes);
std::string readFile(const std::filesystem::path& path);

}  // namespace talwnd::testing
