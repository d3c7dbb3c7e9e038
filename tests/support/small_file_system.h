#pragma once
// A small tmpfs of its own, mounted on "small" in the current directory for
// the test's lifetime, for the tests of a full or read-only file system.
// Mounting needs root; `mounted` says whether the system allowed it. No
// mount namespace: in a chroot, whose root is no mount point, a namespace's
// mounts could not be made private, and the tmpfs would reach the host's.

#include <filesystem>

namespace talwnd::testing {

struct SmallFileSystem {
    explicit SmallFileSystem(const char* options);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    std::filesystem::path path;
    bool mounted = false;
};

}  // namespace talwnd::testing
