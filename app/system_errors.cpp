#include "system_errors.hpp"

#include <cerrno>
#include <cstring>

namespace {

struct windows_error {
    std::uint32_t code;
    int error;
};

// The codes that reads, writes, closes, creates and moves of files, pipes
// and shares give, from winerror.h, with what the program calls each.
constexpr windows_error windows_errors[] = {
    {2, ENOENT},                  // ERROR_FILE_NOT_FOUND
    {3, ENOENT},                  // ERROR_PATH_NOT_FOUND
    {5, EACCES},                  // ERROR_ACCESS_DENIED
    {6, EBADF},                   // ERROR_INVALID_HANDLE
    {8, ENOMEM},                  // ERROR_NOT_ENOUGH_MEMORY
    {14, ENOMEM},                 // ERROR_OUTOFMEMORY
    {15, ENOENT},                 // ERROR_INVALID_DRIVE
    {17, EXDEV},                  // ERROR_NOT_SAME_DEVICE
    {19, EROFS},                  // ERROR_WRITE_PROTECT
    {21, EIO},                    // ERROR_NOT_READY
    {23, EIO},                    // ERROR_CRC
    {29, EIO},                    // ERROR_WRITE_FAULT
    {30, EIO},                    // ERROR_READ_FAULT
    {32, error_file_in_use},      // ERROR_SHARING_VIOLATION
    {33, error_file_in_use},      // ERROR_LOCK_VIOLATION
    {39, ENOSPC},                 // ERROR_HANDLE_DISK_FULL
    {51, error_connection_lost},  // ERROR_REM_NOT_LIST
    {53, ENOENT},                 // ERROR_BAD_NETPATH
    {59, error_connection_lost},  // ERROR_UNEXP_NET_ERR
    {64, error_connection_lost},  // ERROR_NETNAME_DELETED
    {67, ENOENT},                 // ERROR_BAD_NET_NAME
    {80, EEXIST},                 // ERROR_FILE_EXISTS
    {87, EINVAL},                 // ERROR_INVALID_PARAMETER
    {109, EPIPE},                 // ERROR_BROKEN_PIPE
    {112, ENOSPC},                // ERROR_DISK_FULL
    {123, EINVAL},                // ERROR_INVALID_NAME
    {145, ENOTEMPTY},             // ERROR_DIR_NOT_EMPTY
    {183, EEXIST},                // ERROR_ALREADY_EXISTS
    {206, ENAMETOOLONG},          // ERROR_FILENAME_EXCED_RANGE
    {232, EPIPE},                 // ERROR_NO_DATA: the pipe is being closed
    {233, EPIPE},                 // ERROR_PIPE_NOT_CONNECTED
    {240, error_connection_lost}, // ERROR_VC_DISCONNECTED
    {267, ENOTDIR},               // ERROR_DIRECTORY
    {1117, EIO},                  // ERROR_IO_DEVICE
    {1231, error_connection_lost},// ERROR_NETWORK_UNREACHABLE
    {1236, error_connection_lost},// ERROR_CONNECTION_ABORTED
    {1450, ENOMEM},               // ERROR_NO_SYSTEM_RESOURCES
    {1453, ENOMEM},               // ERROR_WORKING_SET_QUOTA
};

}  // namespace

int errno_of_windows_error(std::uint32_t code) {
    if (code == 0)
        return 0;
    for (const windows_error& e : windows_errors)
        if (e.code == code)
            return e.error;
    return EIO;
}

const char* error_text(int error) {
    switch (error) {
    case error_file_in_use:
        return "File in use by another program";
    case error_connection_lost:
        return "Network connection lost";
    case error_reserved_device:
        return "Is a reserved device name";
    default:
        return std::strerror(error);
    }
}
