# Cross build for 64-bit ARM Linux (Raspberry Pi 4 and 5, ARM servers) with
# Debian's g++-aarch64-linux-gnu and the arm64 libraries of multiarch
# (libncurses-dev:arm64 for tinfo, libasound2-dev:arm64 for the ALSA headers'
# pkg-config file; GoogleTest, GMock and GMP for the tests). `make arm64` uses
# it; the built programs run here under qemu-aarch64 (scripts/run-arm64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The arm64 packages' pkg-config files, never the machine's own.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Tests of the build run under qemu with the arm64 C library of multiarch
# (libc6:arm64, in the machine's own folders): threads hang under qemu 7.2
# with the older one of the cross toolchain in /usr/aarch64-linux-gnu.
find_program(DUALREFLEX_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(DUALREFLEX_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DUALREFLEX_QEMU_AARCH64} -L /)
endif()
