// The rules of copies beside their reports (copies.hpp): each copy's name,
// which of the paths given are reports (a report given with its own copy is
// filtered once, from itself, in either order), the new files' names, the
// Windows wildcards' folders.  Pure rules, tested on every system.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "copies.hpp"

namespace {

// Returns `text` in wide characters (ASCII only).
std::wstring wide(std::string_view text) {
    return std::wstring(text.begin(), text.end());
}

// The mark goes in before the last dot of the file's own name, so run.42.out becomes
// run.42.filtered.out. A dot in a folder's name or at the start of the file's name begins no
// extension; there the mark goes at the end.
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
        // The wide temporary lives until the end of the whole expression, so the view into it
        // stays valid during the call.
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

// A path is dropped when it equals the copy name of another path in the list. For a.filtered.txt,
// a.txt the copy of position 1 is position 0, so {1} is left. In the chain of three,
// a.filtered.txt still drops its own copy although a.txt drops it in turn, which leaves {2}.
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
        // Built only once wide_paths is full: a push_back that reallocates moves the strings, and
        // a view taken earlier into a short one could dangle.
        const std::vector<std::wstring_view> views(wide_paths.begin(), wide_paths.end());
        EXPECT_EQ(reports_to_filter(views, c.ignore_case), c.reports) << c.name;
    }
}

// The name is the copy's path, a dot, the run in hexadecimal, a hyphen, the attempt and .partial:
// run 0x1f2e at attempt 0 gives .1f2e-0.partial.
TEST(Copies, TheNewFileLiesBesideTheCopyUnderANameOfItsOwnForEachTry) {
    EXPECT_EQ(partial_copy_path(std::string_view("C:\\s\\a.filtered.txt"), 0x1f2e, 0),
              "C:\\s\\a.filtered.txt.1f2e-0.partial");
    EXPECT_EQ(partial_copy_path(std::wstring_view(L"a.filtered"), 0, 3), L"a.filtered.0-3.partial");
    std::set<std::string> names;
    for (const unsigned long run : {1ul, 2ul, 17ul, 4294967295ul})
        for (unsigned attempt = 0; attempt < 8; ++attempt)
            names.insert(partial_copy_path(std::string_view("a.filtered.txt"), run, attempt));
    // The set drops duplicates, so fewer than 32 names would mean that two pairs of run and
    // attempt share one.
    EXPECT_EQ(names.size(), 4u * 8u);
}

// A wildcard counts after the last separator, be it a backslash or a slash: C:\Sur*\run42.txt has
// its star in a folder and is no pattern.
TEST(Copies, OnlyAWildcardInTheFilesNameIsAPattern) {
    struct { const char* path; bool pattern; } const cases[] = {
        {"*.txt", true}, {"run4?.txt", true}, {"C:\\Surveys\\*", true},
        {"C:\\Sur*\\run42.txt", false}, {"run42.txt", false}, {"a/b?/c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names_a_pattern(std::string_view(c.path)), c.pattern) << c.path;
}

// The pattern's text is kept up to its last separator or drive colon, and the found name is put
// after it. C:*.txt must give C:run42.txt with no backslash added, because C:\run42.txt would mean
// the drive's root and not its current folder.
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

}  // namespace
