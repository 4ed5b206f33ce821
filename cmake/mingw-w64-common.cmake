# Shared part of the MinGW-w64 toolchain files; they set mingw_triple first.
#
# Debian ships each MinGW-w64 compiler in two thread models.  "win32" builds
# the C++ library straight on the Windows API but, in this GCC version, has no
# std::mutex, std::condition_variable or std::thread, which GoogleTest needs.
# "posix" has them, built on winpthreads.  The toolchain takes the posix
# compilers, named with their suffix so the system's default alternative does
# not matter; the project links winpthreads in statically with libgcc and
# libstdc++, so the .exe still needs nothing but Windows' own DLLs.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# Libraries and headers come from the MinGW-w64 tree only, never from the
# build machine's own /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the Windows test programs under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-under-wine)

# GCC for Windows does not align the stack to 32 bytes for a spilled AVX
# register, yet spills it with an aligned move, which faults on a misaligned
# address.  The assembler encodes every aligned vector move as its unaligned
# twin instead, which costs nothing on a processor with AVX, so the AVX2 code
# chosen at run time cannot fault this way whatever the compiler spills.
# .ci/windows checks both .exe files for aligned moves of ymm or zmm registers.
string(APPEND CMAKE_C_FLAGS_INIT " -Wa,-muse-unaligned-vector-move")
string(APPEND CMAKE_CXX_FLAGS_INIT " -Wa,-muse-unaligned-vector-move")
