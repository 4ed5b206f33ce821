# Toolchain for 64-bit IBM Z Linux (s390x, big-endian), Debian's g++-s390x-linux-gnu:
#   cmake -S . -B build-s390x --toolchain cmake/s390x-linux-gnu.cmake
# The program and the tests are the Linux ones; ctest runs the tests under
# qemu's user-mode emulation (qemu-user), through run-under-qemu.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(linux_triple s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
