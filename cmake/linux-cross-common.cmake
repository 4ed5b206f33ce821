# What the cross toolchains for Linux share (aarch64-linux-gnu.cmake,
# s390x-linux-gnu.cmake): Debian's cross compilers for the triple
# `linux_triple`, which the including file sets with CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${linux_triple}-gcc)
set(CMAKE_CXX_COMPILER ${linux_triple}-g++)

# Libraries and headers come from the cross toolchain's tree only, never
# from the build machine's own /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${linux_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the test programs under qemu, which loads their libraries from
# the same tree.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-under-qemu ${CMAKE_SYSTEM_PROCESSOR})
