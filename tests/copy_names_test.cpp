// The rules of copies beside their reports (copy_names.hpp): each copy's
// name, which of the paths given are reports (a report given twice, in any
// spelling, or with its own copy, is filtered once, from the report), the
// new files' names, the Windows wildcards' order and folders.  Pure rules,
// tested on every system.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "copy_names.hpp"

namespace {

// Returns `text` in wide characters (ASCII only).
std::wstring wide(std::string_view text) {
    return std::wstring(text.begin(), text.end());
}

// The last dot of the file's own name is where .filtered goes in, so run.42.out gives
// run.42.filtered.out. With no such dot, or only a leading one, it is added at the end.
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

// A file named on the command line as the rules see it: its inode where
// it exists (not 0), else its normalised name.
struct named_file {
    // Reaches the key only when inode is 0; for a file that exists the text merely shows the
    // spelling meant.
    const char* name;
    std::uint64_t inode;  // 0: no file has the name
};

template <class Char>
file_key<Char> key_of(const named_file& file) {
    file_key<Char> key;
    key.exists = file.inode != 0;
    // One volume for every file, so that identities differ by the inode alone.
    key.identity.volume = 7;
    key.identity.index[0] = file.inode;
    // An existing file's key gets no name here, so a row about two spellings can pass only if the
    // identity is compared.
    if (!key.exists)
        key.name = std::basic_string<Char>(file.name, file.name + std::strlen(file.name));
    return key;
}

// The reports that a list of reports and their copies asks to filter, by
// their positions.
struct pair_case {
    const char* name;
    std::vector<named_file> reports;
    // copies[i] belongs to reports[i], so both lists need the same length and order.
    std::vector<named_file> copies;  // each report's copy
    bool ignore_case;
    std::vector<std::size_t> filtered;
};

// Turns a row's two lists into keys, position by position, and returns what reports_to_filter
// chooses. The caller has to name Char, since the argument does not tell it.
template <class Char>
std::vector<std::size_t> filtered_of(const pair_case& c) {
    std::vector<file_key<Char>> reports, copies;
    for (const named_file& file : c.reports)
        reports.push_back(key_of<Char>(file));
    for (const named_file& file : c.copies)
        copies.push_back(key_of<Char>(file));
    return reports_to_filter(reports, copies, c.ignore_case);
}

// A report is dropped if its key matches another report's copy or an earlier report. With a_copy,
// a the inodes are 2, 1 and those of their copies 0, 2: the copy at 1 matches the report at 0, so
// {1} is left. With /s//a.txt, a_copy, a, position 1 is the copy of position 0 and position 2
// repeats inode 1, which leaves {0}.
TEST(Copies, AReportGivenTwiceOrWithItsOwnCopyIsFilteredOnceFromTheReport) {
    // The copy of a comes in two forms, with inode 2 where a row needs it on disk and with 0 where
    // it is not written yet; a missing one can match by name alone.
    const named_file a{"/s/a.txt", 1}, a_copy{"/s/a.filtered.txt", 2},
        a_copy_missing{"/s/a.filtered.txt", 0}, a_copy_copy{"/s/a.filtered.filtered.txt", 0},
        a_copy_copy_there{"/s/a.filtered.filtered.txt", 3}, b{"/s/b.txt", 4},
        b_copy{"/s/b.filtered.txt", 0};
    const pair_case cases[] = {
        {"one report", {a}, {a_copy_missing}, false, {0}},
        {"two reports", {a, b}, {a_copy_missing, b_copy}, false, {0, 1}},
        {"report, then its copy", {a, a_copy}, {a_copy, a_copy_copy}, false, {0}},
        {"copy, then its report", {a_copy, a}, {a_copy_copy, a_copy}, false, {1}},
        {"a copy alone is a report", {a_copy}, {a_copy_copy}, false, {0}},
        {"another report's copy is a report", {a_copy, b}, {a_copy_copy, b_copy}, false, {0, 1}},
        {"a copy not written yet, named after its report", {a, a_copy_missing},
         {a_copy_missing, a_copy_copy}, false, {0}},
        // ./a.txt, s//a.txt, a hard link, and on Windows A.TXT, a.txt. and
        // A~1.TXT: one file, whose identity decides.
        {"one report in two spellings", {a, {"/s/./a.txt", 1}, b},
         {a_copy_missing, {"/s/./a.filtered.txt", 0}, b_copy}, false, {0, 2}},
        {"one report in two spellings, the second given with the first's copy",
         {{"/s//a.txt", 1}, a_copy, a}, {a_copy, a_copy_copy_there, a_copy}, false, {0}},
        {"a missing report given twice", {{"/s/m.txt", 0}, {"/s/m.txt", 0}},
         {{"/s/m.filtered.txt", 0}, {"/s/m.filtered.txt", 0}}, false, {0}},
        {"a missing file is not an existing one of the same name", {{"/s/m.txt", 0}, {"/s/m.txt", 9}},
         {{"/s/m.filtered.txt", 0}, {"/s/m.filtered.txt", 0}}, false, {0, 1}},
        {"case counts where names keep it", {{"/s/A.TXT", 0}, {"/s/a.txt", 0}},
         {{"/s/A.filtered.TXT", 0}, {"/s/a.filtered.txt", 0}}, false, {0, 1}},
        {"case ignored on Windows", {{"/s/A.TXT", 0}, {"/s/a.txt", 0}},
         {{"/s/A.filtered.TXT", 0}, {"/s/a.filtered.txt", 0}}, true, {0}},
        {"Z and z on Windows", {{"/s/Z.txt", 0}, {"/s/z.txt", 0}},
         {{"/s/Z.filtered.txt", 0}, {"/s/z.filtered.txt", 0}}, true, {0}},
        {"a report's copy in other case on Windows", {{"/s/z.Filtered.txt", 0}, {"/s/Z.txt", 0}},
         {{"/s/z.Filtered.filtered.txt", 0}, {"/s/Z.filtered.txt", 0}}, true, {1}},
        {"report, copy and the copy's copy", {a_copy_copy_there, a_copy, a},
         {{"/s/a.filtered.filtered.filtered.txt", 0}, a_copy_copy_there, a_copy}, false, {2}},
    };
    for (const pair_case& c : cases) {
        EXPECT_EQ(filtered_of<char>(c), c.filtered) << c.name;
        EXPECT_EQ(filtered_of<wchar_t>(c), c.filtered) << c.name;
    }
}

// Every letter folds to its small form where case is ignored, and nothing
// else does: the letters at both ends of the alphabet, and the characters
// just outside it ('@' before A, '[' after Z, '`' before a, '{' after z).
TEST(Copies, TheCaseBlindCompareFoldsEveryLetterAndNothingElse) {
    const std::string capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string smalls = "abcdefghijklmnopqrstuvwxyz";
    EXPECT_TRUE(same_spelling<char>(capitals, smalls, true));
    // The arguments change places here, so folding must work on either side.
    EXPECT_TRUE(same_spelling<wchar_t>(wide(smalls), wide(capitals), true));
    EXPECT_FALSE(same_spelling<char>(capitals, smalls, false));
    // Goes letter by letter, so that a failure names the letter; the whole alphabets above could
    // not tell which one it was.
    for (std::size_t i = 0; i < capitals.size(); ++i) {
        EXPECT_TRUE(same_spelling<char>(capitals.substr(i, 1), smalls.substr(i, 1), true))
            << capitals[i];
        EXPECT_FALSE(same_spelling<char>(capitals.substr(i, 1), smalls.substr(i, 1), false))
            << capitals[i];
    }
    // In ASCII @ and the backquote lie 32 apart, as do [ and {, just like a capital and its small
    // letter: a fold without a range check would make them equal. The other pairs are neighbouring
    // letters and strings of unequal length.
    for (const auto& [one, other] : {std::pair{"@", "`"}, std::pair{"[", "{"}, std::pair{"Z", "y"},
                                     std::pair{"A", "b"}, std::pair{"ab", "a"}})
        EXPECT_FALSE(same_spelling<char>(one, other, true)) << one << " " << other;
}

TEST(Copies, ACopyIsNamedAfterTheNameTheSystemTakes) {
    struct { const char* given; const char* normalised; const char* named; } const cases[] = {
        {"sp.txt.", "C:\\s\\sp.txt", "sp.txt"},
        {"d\\RUN42~1.TXT", "C:\\s\\d\\run42 long.txt", "d\\run42 long.txt"},
        {"..\\s/a.txt  ", "C:\\s\\a.txt", "..\\s/a.txt"},
        {"a.txt", "/s/a.txt", "a.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(with_name_of(std::wstring_view(wide(c.given)), std::wstring_view(wide(c.normalised))),
                  wide(c.named))
            << c.given;
}

TEST(Copies, TheNewFileLiesBesideTheCopyUnderANameOfItsOwnForEachTry) {
    EXPECT_EQ(partial_copy_path(std::string_view("C:\\s\\a.filtered.txt"), 0x1f2e, 0),
              "C:\\s\\a.filtered.txt.1f2e-0.partial");
    EXPECT_EQ(partial_copy_path(std::wstring_view(L"a.filtered"), 0, 3), L"a.filtered.0-3.partial");
    std::set<std::string> names;
    for (const unsigned long run : {1ul, 2ul, 17ul, 4294967295ul})
        for (unsigned attempt = 0; attempt < 8; ++attempt)
            names.insert(partial_copy_path(std::string_view("a.filtered.txt"), run, attempt));
    // Four runs of eight attempts make 32 names; a clash would shrink the set.
    EXPECT_EQ(names.size(), 4u * 8u);
}

// Wildcards in folders do not count: in a/b?/c the last name is c, so the path is no pattern.
TEST(Copies, OnlyAWildcardInTheFilesNameIsAPattern) {
    struct { const char* path; bool pattern; } const cases[] = {
        {"*.txt", true}, {"run4?.txt", true}, {"C:\\Surveys\\*", true},
        {"C:\\Sur*\\run42.txt", false}, {"run42.txt", false}, {"a/b?/c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names_a_pattern(std::string_view(c.path)), c.pattern) << c.path;
}

// Names compare with case ignored first, so B.txt lies between a.txt and b1.txt; if they are then
// equal, the capital comes first, as in Run1.txt before run1.txt. The dot sorts before digits,
// which puts z.txt ahead of Z1.txt.
TEST(Copies, APatternsMatchesAreTakenInTheOrderOfTheirNames) {
    const std::vector<std::string> in_order = {"a.txt", "B.txt", "b1.txt", "Run1.txt", "run1.txt",
                                               "run2.txt", "RUN3.txt", "run3.txt", "z.txt",
                                               "Z1.txt", "~.txt"};
    // Takes all 121 ordered pairs, each name with itself included. There the answer must be false,
    // as in any strict order of the kind std::sort needs.
    for (std::size_t i = 0; i < in_order.size(); ++i) {
        for (std::size_t j = 0; j < in_order.size(); ++j) {
            const std::string_view a = in_order[i], b = in_order[j];
            EXPECT_EQ(comes_before(a, b), i < j) << a << " " << b;
            EXPECT_EQ(comes_before<wchar_t>(wide(a), wide(b)), i < j) << a << " " << b;
        }
    }
}

// The text up to the last separator or drive colon stays as written, mixed separators included:
// ..\s/r* gives ..\s/run42.txt. C:*.txt gets no backslash, which would turn the drive's current
// folder into its root.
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
