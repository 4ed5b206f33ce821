#include "system_errors.hpp"

#include <cerrno>
#include <string_view>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// Whether another program holds the file at `path` open without letting
// others delete or rename it, as an editor may: an open for deleting, which
// a rename over the file needs, shared in every way, is then refused as a
// sharing violation.  A permission problem fails otherwise (access denied).
bool held_by_another_program(const wchar_t* path) {
    const HANDLE probe = CreateFileW(path, DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

int refused_access_error(const wchar_t* path, unsigned long system_code) {
    if (names_reserved_device(std::wstring_view(path)))
        return error_reserved_device;
    if (system_code == ERROR_ACCESS_DENIED) {
        // A folder cannot be opened, created over or replaced as a file.
        const DWORD attributes = GetFileAttributesW(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return EISDIR;
        if (held_by_another_program(path))
            return error_file_in_use;
    }
    const int error = errno_of_windows_error(static_cast<std::uint32_t>(system_code));
    return error != 0 ? error : EIO;
}
