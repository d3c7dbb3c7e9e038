/*
 * Mounts the tmpfs in the constructor and unmounts it in the destructor, which undoes only a mount
 * that succeeded; the directory stays.
 */
#include "support/small_file_system.h"

#include <sys/mount.h>

namespace talwnd::testing {

SmallFileSystem::SmallFileSystem(const char* options) : path(std::filesystem::current_path() / "small") {
    std::filesystem::create_directory(path);
    mounted = mount("talwnd-test", path.c_str(), "tmpfs", 0, options) == 0;
}

SmallFileSystem::~SmallFileSystem() {
    if (mounted) umount(path.c_str());
}

}  // namespace talwnd::testing
