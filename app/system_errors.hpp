// What the program calls a failure that the system reports in its own
// codes: Windows' error codes (GetLastError) named as errno values, and
// the texts of the few failures that the C library has no errno for.  One
// table, written out here so that it is tested on every system; the
// Windows platform code looks a failure's code up where the failing call
// is made, so that a full disk is called one, never "Bad file descriptor".
// Windows refuses a few things with one code, "access denied", that are
// not about rights at all: a file that another program holds open, a
// folder opened or replaced as a file.  refused_access_error
// (system_errors_windows.cpp) asks which it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The program's own numbers, above every errno value, for failures that the
// C library has no errno for; error_text gives their words.
inline constexpr int error_file_in_use = 0x10001;       // locked by another program
inline constexpr int error_connection_lost = 0x10002;   // a share or its server gone
inline constexpr int error_reserved_device = 0x10003;   // a name Windows keeps for a device

// Returns the errno value (or one of the program's own numbers above) for
// the Windows error code `code`; EIO for a code the program does not know,
// which is a failure of the device or the system all the same.  0 for 0.
int errno_of_windows_error(std::uint32_t code);

// Returns the words for `error`, an errno value or one of the program's own
// numbers: strerror's, or the program's.
const char* error_text(int error);

// Whether the last component of `path` is a name that Windows keeps for a
// device in every folder: CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to
// LPT9, in any case, alone or before a dot (an extension: "aux.txt",
// "nul.filtered.txt") or a colon, blanks before the dot too ("aux .txt").  Opening such a
// name opens the device, not a file in the folder, so no copy can be
// written under it.  A path in the \\?\ form names files as they are, and
// one in the \\.\ form names a device on purpose: neither is such a name.
// Only Windows keeps these names; written for any unit, so that the rule
// is tested on every system.
template <class Unit>
constexpr bool names_reserved_device(std::basic_string_view<Unit> path) {
    const auto unit = [](Unit c) { return static_cast<std::uint32_t>(c); };
    if (path.size() >= 4 && (unit(path[0]) == '\\' || unit(path[0]) == '/') &&
        (unit(path[1]) == '\\' || unit(path[1]) == '/') &&
        (unit(path[2]) == '?' || unit(path[2]) == '.') &&
        (unit(path[3]) == '\\' || unit(path[3]) == '/'))
        return false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (unit(path[i]) == '\\' || unit(path[i]) == '/' || (i == 1 && unit(path[i]) == ':'))
            start = i + 1;
    std::size_t end = start;
    while (end < path.size() && unit(path[end]) != '.' && unit(path[end]) != ':')
        ++end;
    while (end > start && unit(path[end - 1]) == ' ')
        --end;
    if (end - start != 3 && end - start != 4)
        return false;
    const auto upper = [&](std::size_t i) {
        const std::uint32_t c = unit(path[start + i]);
        return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    };
    const auto is = [&](const char* word) {
        for (std::size_t i = 0; i < 3; ++i)
            if (upper(i) != static_cast<std::uint32_t>(word[i]))
                return false;
        return true;
    };
    if (end - start == 3)
        return is("CON") || is("PRN") || is("AUX") || is("NUL");
    return (is("COM") || is("LPT")) && upper(3) >= '1' && upper(3) <= '9';
}

// Whether this system keeps such names (Windows).
#ifdef _WIN32
inline constexpr bool system_reserves_device_names = true;
#else
inline constexpr bool system_reserves_device_names = false;
#endif

#ifdef _WIN32
// Returns the program's error number for an open, a create or a move that
// Windows refused with the code `system_code` (GetLastError, or the C
// runtime's _doserrno): `path` is the file the call named (for a move, the
// name the file was to take).  Before "access denied" is taken as a
// permission problem, the file is asked after:
//  - a name reserved for a device (names_reserved_device): error_reserved_device,
//    whatever the code;
//  - a folder at `path`: EISDIR, as elsewhere;
//  - a file that another program holds open without sharing its deletion
//    (an editor, a viewer): error_file_in_use, which is also what
//    ERROR_SHARING_VIOLATION is;
//  - otherwise the table's errno (EACCES for access denied); EIO for no code.
// Implemented in system_errors_windows.cpp; called where the failing call
// is made, while the code is fresh.
int refused_access_error(const wchar_t* path, unsigned long system_code);
#endif
