# Toolchain for the 32-bit Windows console program (MinGW-w64, Debian's
# g++-mingw-w64-i686):
#   cmake -S . -B build-win32 --toolchain cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR x86)
set(mingw_triple i686-w64-mingw32)
# The compiler's own default for 32-bit x86 is the Pentium Pro, which has no
# vector instructions: the heading search would then go a byte at a time.
# SSE2 is what Windows 8 and later require of the processor anyway, and what
# Microsoft's compiler has targeted by default since 2012.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
