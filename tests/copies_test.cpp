// The rules of copies beside their reports (copies.hpp): each copy's name,
// which of the paths given are reports (a report given with its own copy is
// filtered once, from itself, in either order), the new files' names, the
// Windows wildcards' folders; and the table that names Windows' error codes
// (system_errors.hpp).  Pure rules, tested on every system.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "copies.hpp"
#include "system_errors.hpp"

namespace {

// Returns `text` in wide characters (ASCII only).
std::wstring wide(std::string_view text) {
    return std::wstring(text.begin(), text.end());
}

TEST(Copies, EachCopyIsNamedAfterItsReportBesideIt) {
    struct { const char* report; const char* copy; } const cases[] = {
        {"run42.txt", "run42.filtered.txt"},
        {"C:\\Surveys\\run42.txt", "C:\\Surveys\\run42.filtered.txt"},
        {"C:\\Surveys\\run.42.out", "C:\\Surveys\\run.42.filtered.out"},
        {"C:\\Surveys\\run42", "C:\\Surveys\\run42.filtered"},
        {"C:\\Sur.veys\\run42", "C:\\Sur.veys\\run42.filtered"},  // a folder's dot
        {"/home/a.b/run42", "/home/a.b/run42.filtered"},
        {"C:\\Surveys\\.profile", "C:\\Surveys\\.profile.filtered"},  // only a leading dot
        {"..\\run42.txt", "..\\run42.filtered.txt"},
        {"a.filtered.txt", "a.filtered.filtered.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filtered_copy_path(std::string_view(c.report)), c.copy) << c.report;
        EXPECT_EQ(filtered_copy_path(std::wstring_view(wide(c.report))), wide(c.copy)) << c.report;
    }
}

// The reports that a list of paths asks to filter, by their positions.
struct pair_case {
    const char* name;
    std::vector<std::string_view> paths;
    bool ignore_case;
    std::vector<std::size_t> reports;
};

TEST(Copies, AReportGivenWithItsOwnCopyIsFilteredOnceFromItself) {
    const pair_case cases[] = {
        {"one report", {"a.txt"}, false, {0}},
        {"two reports", {"a.txt", "b.txt"}, false, {0, 1}},
        {"report, then its copy", {"a.txt", "a.filtered.txt"}, false, {0}},
        {"copy, then its report", {"a.filtered.txt", "a.txt"}, false, {1}},
        {"a copy alone is a report", {"a.filtered.txt"}, false, {0}},
        {"another report's copy is a report", {"a.filtered.txt", "b.txt"}, false, {0, 1}},
        {"in folders", {"C:\\s\\a.filtered.txt", "x", "C:\\s\\a.txt"}, false, {1, 2}},
        {"the same report in another folder is another", {"s/a.filtered.txt", "t/a.txt"}, false,
         {0, 1}},
        {"no extension", {"run42.filtered", "run42"}, false, {1}},
        {"a report given twice", {"a.txt", "b.txt", "a.txt"}, false, {0, 1}},
        {"case counts where names keep it", {"A.filtered.TXT", "a.txt"}, false, {0, 1}},
        {"case ignored on Windows", {"A.Filtered.TXT", "a.txt"}, true, {1}},
        {"a report twice in other cases on Windows", {"a.txt", "A.TXT"}, true, {0}},
        {"report, copy and the copy's copy",
         {"a.filtered.filtered.txt", "a.filtered.txt", "a.txt"}, false, {2}},
    };
    for (const pair_case& c : cases) {
        EXPECT_EQ(reports_to_filter(c.paths, c.ignore_case), c.reports) << c.name;
        std::vector<std::wstring> wide_paths;
        for (const std::string_view path : c.paths)
            wide_paths.push_back(wide(path));
        const std::vector<std::wstring_view> views(wide_paths.begin(), wide_paths.end());
        EXPECT_EQ(reports_to_filter(views, c.ignore_case), c.reports) << c.name;
    }
}

TEST(Copies, OnlyAWildcardInTheFilesNameIsAPattern) {
    struct { const char* path; bool pattern; } const cases[] = {
        {"*.txt", true}, {"run4?.txt", true}, {"C:\\Surveys\\*", true},
        {"C:\\Sur*\\run42.txt", false}, {"run42.txt", false}, {"a/b?/c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names_a_pattern(std::string_view(c.path)), c.pattern) << c.path;
}

TEST(Copies, AFileFoundByAPatternLiesInThePatternsFolder) {
    struct { const char* pattern; const char* path; } const cases[] = {
        {"*.txt", "run42.txt"},
        {"C:\\Surveys\\*.txt", "C:\\Surveys\\run42.txt"},
        {"..\\s/r*", "..\\s/run42.txt"},
        {"C:*.txt", "C:run42.txt"},
        {"\\\\server\\share\\*.txt", "\\\\server\\share\\run42.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(path_in_patterns_folder(std::wstring_view(wide(c.pattern)), std::wstring_view(L"run42.txt")),
                  wide(c.path))
            << c.pattern;
}

// Windows' error codes as the program names them: a full disk is a full
// disk, a pipe whose reader has gone a broken pipe, a locked file and a lost
// share have words of their own, and a code not in the table is a failure
// of input or output, never a mistake of the program's (EINVAL, EBADF).
TEST(Copies, WindowsErrorCodesAreNamedForWhatFailed) {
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
    for (const int own : {error_file_in_use, error_connection_lost}) {
        for (const int known : {ENOSPC, EIO, EACCES, EPIPE, EBADF, EINVAL, ENOENT})
            EXPECT_NE(own, known);
    }
    EXPECT_STREQ(error_text(ENOSPC), std::strerror(ENOSPC));
}

}  // namespace
