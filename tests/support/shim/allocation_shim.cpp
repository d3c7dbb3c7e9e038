// Preloaded into talwnd by end-to-end tests to count and refuse its
// allocations: the calls of malloc, calloc, realloc, aligned_alloc,
// posix_memalign, memalign, valloc and pvalloc on every thread, from the
// program's start on (its static constructors and main), the C library's and
// the C++ library's own calls included. Set by the environment:
//   TALWND_ALLOCATION_COUNT=path   at exit, writes the number of them to path
//   TALWND_ALLOCATION_REFUSE=n     the nth of them fails as on exhausted
//                                  memory (a null pointer, ENOMEM); the
//                                  others, before and after, succeed
// The memory comes from the C library's allocator under its own names
// (__libc_malloc and the like), so the shim never calls itself, and free
// needs no replacement.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// Counting starts with the program, not with the loader's and the
// libraries' set-up before it.
std::atomic<bool> counting{false};
std::atomic<unsigned long> allocations{0};
unsigned long refused = 0;  // 0: none
const char* countPath = nullptr;

// Whether this allocation is the one to refuse.
bool refuseThis() {
    if (!counting.load(std::memory_order_relaxed)) return false;
    const unsigned long number = allocations.fetch_add(1, std::memory_order_relaxed) + 1;
    if (number != refused) return false;
    errno = ENOMEM;
    return true;
}

void writeCount() {
    if (countPath == nullptr) return;
    const int file =
        static_cast<int>(syscall(SYS_openat, AT_FDCWD, countPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file < 0) return;
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%lu\n", allocations.load());
    syscall(SYS_write, file, line, static_cast<std::size_t>(length));
    syscall(SYS_close, file);
}

// The program's own exit, through main's return or exit(): whatever ends it
// by a signal or _exit leaves no count.
__attribute__((destructor)) void countAtExit() { writeCount(); }

using StartMain = int (*)(int (*)(int, char**, char**), int, char**, void (*)(), void (*)(), void (*)(), void*);

}  // namespace

extern "C" {

// The C library's start of the program, which runs its static constructors
// and main: counting starts here.
int __libc_start_main(int (*main)(int, char**, char**), int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtldFini)(), void* stackEnd) {
    const auto start = reinterpret_cast<StartMain>(dlsym(RTLD_NEXT, "__libc_start_main"));
    countPath = std::getenv("TALWND_ALLOCATION_COUNT");
    if (const char* number = std::getenv("TALWND_ALLOCATION_REFUSE")) refused = std::strtoul(number, nullptr, 10);
    counting.store(true);
    return start(main, argc, argv, init, fini, rtldFini, stackEnd);
}

void* malloc(std::size_t size) { return refuseThis() ? nullptr : __libc_malloc(size); }

void* calloc(std::size_t count, std::size_t size) { return refuseThis() ? nullptr : __libc_calloc(count, size); }

void* realloc(void* memory, std::size_t size) { return refuseThis() ? nullptr : __libc_realloc(memory, size); }

void* memalign(std::size_t alignment, std::size_t size) {
    return refuseThis() ? nullptr : __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    const int savedErrno = errno;
    void* const block = memalign(alignment, size);
    errno = savedErrno;
    if (block == nullptr) return ENOMEM;
    *memory = block;
    return 0;
}

void* valloc(std::size_t size) { return memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size); }

void* pvalloc(std::size_t size) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return memalign(page, (size + page - 1) / page * page);
}

}  // extern "C"
