# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu, run
# under Debian's qemu-user: there `long double` is not the x87 format, so the
# emulated extended arithmetic has to give the same figures on its own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

# C only for GoogleTest, whose own project enables it.
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries and headers come from the target's root; programs (gzip, the
# emulator) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs name the target's dynamic loader and libraries where the
# cross toolchain keeps them, so that the emulator needs no -L: with it, every
# absolute name a program opens would be looked up under the target's root
# first, and "/" would be that root.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,--dynamic-linker=/usr/aarch64-linux-gnu/lib/ld-linux-aarch64.so.1 -Wl,-rpath,/usr/aarch64-linux-gnu/lib -Wl,--disable-new-dtags")
# CTest and test discovery run target programs through it.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64)
