// What the program calls a failure that the system reports in its own
// codes: Windows' error codes (GetLastError) named as errno values, and
// the texts of the few failures that the C library has no errno for.  One
// table, written out here so that it is tested on every system; the
// Windows platform code looks a failure's code up where the failing call
// is made, so that a full disk is called one, never "Bad file descriptor".
#pragma once

#include <cstdint>

// The program's own numbers, above every errno value, for failures that the
// C library has no errno for; error_text gives their words.
inline constexpr int error_file_in_use = 0x10001;       // locked by another program
inline constexpr int error_connection_lost = 0x10002;   // a share or its server gone

// Returns the errno value (or one of the program's own numbers above) for
// the Windows error code `code`; EIO for a code the program does not know,
// which is a failure of the device or the system all the same.  0 for 0.
int errno_of_windows_error(std::uint32_t code);

// Returns the words for `error`, an errno value or one of the program's own
// numbers: strerror's, or the program's.
const char* error_text(int error);
