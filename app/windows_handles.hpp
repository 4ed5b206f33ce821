// The system's handles under the C runtime's streams, for the Windows
// sources alone (platform_windows.cpp, console_windows.cpp,
// start_facts_windows.cpp).
#pragma once

#include <cstdio>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <io.h>

// Returns the system's handle under a C runtime stream, or
// INVALID_HANDLE_VALUE.
inline HANDLE handle_of(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// Whether `handle` is a console's.
inline bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
           GetConsoleMode(handle, &mode) != 0;
}
