/*
 * Gives a test its own working directory for as long as an object lives, and writes and reads
 * whole files as raw bytes.
 */
#include "support/scratch_directory.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace talwnd::testing {

ScratchDirectory::ScratchDirectory() : previous(std::filesystem::current_path()) {
    // mkdtemp overwrites the X's in place, so the pattern must be a modifiable string; afterwards
    // it holds the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "talwnd-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    std::filesystem::current_path(path);
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    // A test may have taken away the directory's permissions, without which its entries could not
    // be removed. Errors are dropped, as a destructor must not throw.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path, ignored);
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace talwnd::testing
