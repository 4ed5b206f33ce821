// What the program calls the failures that Windows reports in its own codes
// (system_errors.hpp): the table of codes, the program's own texts, and the
// names that Windows keeps for its devices.  Pure rules, tested on every
// system; what refused_access_error asks of Windows is tested by
// messages_test, under Windows.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "system_errors.hpp"

namespace {

// Windows' error codes as the program names them: a full disk is a full
// disk, a pipe whose reader has gone a broken pipe, a locked file and a lost
// share have words of their own, and a code not in the table is a failure
// of input or output, never a mistake of the program's (EINVAL, EBADF).
TEST(SystemErrors, WindowsErrorCodesAreNamedForWhatFailed) {
    struct { std::uint32_t code; int error; const char* text; } const cases[] = {
        {0, 0, nullptr},
        {112, ENOSPC, nullptr},                  // ERROR_DISK_FULL
        {39, ENOSPC, nullptr},                   // ERROR_HANDLE_DISK_FULL
        {2, ENOENT, nullptr},                    // ERROR_FILE_NOT_FOUND
        {3, ENOENT, nullptr},                    // ERROR_PATH_NOT_FOUND
        {5, EACCES, nullptr},                    // ERROR_ACCESS_DENIED
        {80, EEXIST, nullptr},                   // ERROR_FILE_EXISTS
        {183, EEXIST, nullptr},                  // ERROR_ALREADY_EXISTS
        {109, EPIPE, nullptr},                   // ERROR_BROKEN_PIPE
        {232, EPIPE, nullptr},                   // ERROR_NO_DATA
        {233, EPIPE, nullptr},                   // ERROR_PIPE_NOT_CONNECTED
        {8, ENOMEM, nullptr},                    // ERROR_NOT_ENOUGH_MEMORY
        {19, EROFS, nullptr},                    // ERROR_WRITE_PROTECT
        {1117, EIO, nullptr},                    // ERROR_IO_DEVICE
        {32, error_file_in_use, "File in use by another program"},    // ERROR_SHARING_VIOLATION
        {33, error_file_in_use, "File in use by another program"},    // ERROR_LOCK_VIOLATION
        {64, error_connection_lost, "Network connection lost"},       // ERROR_NETNAME_DELETED
        {59, error_connection_lost, "Network connection lost"},       // ERROR_UNEXP_NET_ERR
        {1236, error_connection_lost, "Network connection lost"},     // ERROR_CONNECTION_ABORTED
        {31, EIO, nullptr},                      // ERROR_GEN_FAILURE: not in the table
        {99999, EIO, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errno_of_windows_error(c.code), c.error) << c.code;
        if (c.text != nullptr) {
            EXPECT_STREQ(error_text(c.error), c.text) << c.code;
        }
    }
    // The program's own numbers are no errno value the C library has words for.
    for (const int own : {error_file_in_use, error_connection_lost, error_reserved_device}) {
        for (const int known : {ENOSPC, EIO, EACCES, EPIPE, EBADF, EINVAL, ENOENT})
            EXPECT_NE(own, known);
    }
    EXPECT_STREQ(error_text(ENOSPC), std::strerror(ENOSPC));
}

// The program's own numbers have texts of their own, each once.
TEST(SystemErrors, TheProgramsOwnNumbersHaveTheirOwnWords) {
    EXPECT_STREQ(error_text(error_file_in_use), "File in use by another program");
    EXPECT_STREQ(error_text(error_connection_lost), "Network connection lost");
    EXPECT_STREQ(error_text(error_reserved_device), "Is a reserved device name");
    EXPECT_NE(error_file_in_use, error_connection_lost);
    EXPECT_NE(error_file_in_use, error_reserved_device);
    EXPECT_NE(error_connection_lost, error_reserved_device);
}

// Windows' device names, in every folder, in any case, with an extension
// or several, before a colon, with blanks before the dot; not as part of a
// longer name, not in a folder's name, not in the \\?\ and \\.\ forms.
TEST(SystemErrors, NamesReservedForDevices) {
    struct { const char* path; bool reserved; } const cases[] = {
        {"CON", true}, {"PRN", true}, {"AUX", true}, {"NUL", true},
        {"con", true}, {"nUl", true}, {"aux.txt", true}, {"aux.filtered.txt", true},
        {"NUL.TXT", true}, {"prn.", true}, {"aux .txt", true}, {"nul:", true},
        {"nul:stream", true},
        {"COM1", true}, {"com9.log", true}, {"LPT1", true}, {"lpt9.txt", true},
        {"C:\\Reports\\aux.txt", true}, {"d/sub/Con.txt", true}, {"C:nul.txt", true},
        {"C:/x\\lpt3", true}, {"a\\.\\nul", true}, {"ab.\\nul", true}, {"abc/aux.txt", true},
        {"COM0", false}, {"LPT0.txt", false}, {"COM10", false}, {"COMA", false},
        {"COM", false}, {"LPT", false}, {"CO", false}, {"", false},
        {"auxiliary.txt", false}, {"xaux.txt", false}, {"conx", false}, {"nul1", false},
        {".aux.filtered.txt", false}, {" aux.txt", false}, {"aux_1.txt", false},
        {"aux\\report.txt", false}, {"con/report.txt", false}, {"report.aux", false},
        {"\\\\?\\C:\\Reports\\aux.txt", false}, {"\\\\.\\NUL", false},
        {"//?/C:/aux.txt", false},
    };
    for (const auto& c : cases) {
        const std::string_view bytes(c.path);
        EXPECT_EQ(names_reserved_device(bytes), c.reserved) << c.path;
        const std::wstring wide(bytes.begin(), bytes.end());
        EXPECT_EQ(names_reserved_device(std::wstring_view(wide)), c.reserved) << c.path;
        const std::u16string units(bytes.begin(), bytes.end());
        EXPECT_EQ(names_reserved_device(std::u16string_view(units)), c.reserved) << c.path;
    }
    // Only the view's own units count, not what follows it in memory.
    EXPECT_TRUE(names_reserved_device(std::string_view("aux.txt/x", 7)));
    EXPECT_TRUE(names_reserved_device(std::string_view("nul1", 3)));
    // A unit beyond ASCII is no letter of a device's name, however its low
    // byte reads.
    EXPECT_FALSE(names_reserved_device(std::u16string_view(u"\u0143UL.txt")));  // 0x143: 'C' + 0x100
    EXPECT_FALSE(names_reserved_device(std::u16string_view(u"N\u0155L")));     // 0x155: 'U' + 0x100
}

}  // namespace
