# Toolchain for 64-bit ARM Linux (aarch64), Debian's g++-aarch64-linux-gnu:
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
# The program and the tests are the Linux ones; ctest runs the tests under
# qemu's user-mode emulation (qemu-user), through run-under-qemu.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(linux_triple aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
