# Toolchain for 64-bit IBM Z Linux (s390x, big-endian), Debian's g++-s390x-linux-gnu:
#   cmake -S . -B build-s390x --toolchain cmake/s390x-linux-gnu.cmake
# The program and the tests are the Linux ones; ctest runs the tests under
# qemu's user-mode emulation (qemu-user-static), through run-under-qemu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(s390x_triple s390x-linux-gnu)
set(CMAKE_C_COMPILER ${s390x_triple}-gcc)
set(CMAKE_CXX_COMPILER ${s390x_triple}-g++)

# Libraries and headers come from the cross toolchain's tree only, never
# from the build machine's own /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${s390x_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the s390x test programs under qemu, which loads their
# libraries from the same tree.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-under-qemu s390x)
