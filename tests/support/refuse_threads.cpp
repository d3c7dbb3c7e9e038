// refuse_threads COMMAND [ARGUMENT...]: runs COMMAND where creating a thread
// fails with EAGAIN, as when a system's thread limit is reached, while new
// processes are still allowed. A seccomp filter does it, which needs no root
// and binds only this process and what it starts, whatever else runs on the
// machine.
//
// clone3 passes its flags in memory, where a filter cannot look, so it fails
// with ENOSYS and the C library falls back to clone, whose flags are an
// argument: there a request with CLONE_THREAD is refused.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>

namespace {

#if defined(__x86_64__)
constexpr unsigned ownArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned ownArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "refuse_threads knows the system call numbers of x86-64 and aarch64 only"
#endif

// The low 32 bits of clone's first argument, its flags.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned cloneFlagsOffset = offsetof(seccomp_data, args[0]);
#else
constexpr unsigned cloneFlagsOffset = offsetof(seccomp_data, args[0]) + 4;
#endif

constexpr sock_filter statement(unsigned short code, unsigned value) { return {code, 0, 0, value}; }
constexpr sock_filter jumpIf(unsigned short code, unsigned value, unsigned char ifTrue, unsigned char ifFalse) {
    return {code, ifTrue, ifFalse, value};
}

bool refuseThreads() {
    sock_filter program[] = {
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        jumpIf(BPF_JMP | BPF_JEQ | BPF_K, ownArchitecture, 0, 5),  // another ABI's numbers: allow
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        jumpIf(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 5, 0),
        jumpIf(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 0, 2),
        statement(BPF_LD | BPF_W | BPF_ABS, cloneFlagsOffset),
        jumpIf(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 1, 0),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
    };
    const sock_fprog filter{sizeof program / sizeof program[0], program};
    // Without new privileges, an unprivileged process may install a filter.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

void* nothing(void*) { return nullptr; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: refuse_threads COMMAND [ARGUMENT...]\n", stderr);
        return 125;
    }
    if (!refuseThreads()) {
        std::perror("refuse_threads: installing the seccomp filter");
        return 125;
    }
    // The command must not get threads through a way the filter misses.
    pthread_t thread;
    const int created = pthread_create(&thread, nullptr, nothing, nullptr);
    if (created != EAGAIN) {
        if (created == 0) pthread_join(thread, nullptr);
        std::fprintf(stderr, "refuse_threads: creating a thread gave %d, not EAGAIN\n", created);
        return 125;
    }
    execv(argv[1], argv + 1);
    std::perror("refuse_threads: exec");
    return 127;
}
