// Windows' own ways with names on the command line: wildcards, which
// Windows programs expand themselves, their matches in order and in the
// pattern's folder; and one file named in many spellings (another case,
// trailing dots and spaces, a short 8.3 name), filtered once, its copy
// named after the name that the system takes.  Built for Windows only.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "command_line_run.hpp"

namespace fs = std::filesystem;

namespace {

// The short (8.3) name that the system gives the file at `path`, as its
// file's name alone; "" when it gives none.
std::string short_name_of(const fs::path& path) {
    wchar_t name[MAX_PATH];
    const DWORD size = GetShortPathNameW(path.c_str(), name, MAX_PATH);
    if (size == 0 || size >= MAX_PATH)
        return {};
    return fs::path(name).filename().string();
}

// The files (not the folders) that a pattern matches, a report and its
// copy among them filtered once; a pattern that matches nothing is a
// report that fails.
TEST_F(CommandLine, WildcardsInReportsAreExpanded) {
    write_file(folder / "two.txt", report_two);
    write_file(folder / "report.filtered.txt", earlier_result);
    fs::create_directories(folder / "a folder.txt");
    const program_run r = run({"--beside", "--force", "*.txt", "none*.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, as_written("none*.txt: No such file or directory\n"));
    EXPECT_EQ(read_file(folder / "report.filtered.txt"), copy_of(report));
    EXPECT_EQ(read_file(folder / "two.filtered.txt"), copy_of(report_two));
    EXPECT_FALSE(fs::exists(folder / "report.filtered.filtered.txt"));
    EXPECT_FALSE(fs::exists(folder / "a folder.filtered.txt"));
}

// The matches in the order of their names, whatever case they are in and
// in whatever order the folder lists them; each in the pattern's folder,
// spelt as the pattern spells it.
TEST_F(CommandLine, APatternsMatchesComeInOrderInItsFolder) {
    fs::create_directories(folder / "runs");
    const std::vector<std::string> made = {"run9.txt", "Run3.txt", "run1.txt", "RUN7.txt",
                                           "run5.txt", "run2.txt", "Run8.txt", "run4.txt",
                                           "run6.txt"};
    for (const std::string& name : made)
        write_file(folder / "runs" / name, report);
    const std::vector<std::string> in_order = {"run1", "run2", "Run3", "run4", "run5",
                                               "run6", "RUN7", "Run8", "run9"};
    for (const std::string separator : {"\\", "/"}) {
        const program_run r = run({"-v", "--beside", "-f", "runs" + separator + "*.txt"});
        EXPECT_EQ(r.status, 0) << separator;
        std::string expected;
        for (const std::string& name : in_order) {
            const std::string copy = copy_of(report);
            expected += "runs" + separator + name + ".filtered.txt: written, " +
                        std::to_string(copy.size()) + " bytes from the report's " +
                        std::to_string(report.size()) + " (" +
                        std::to_string(copy.size() * 100 / report.size()) + "%)\n";
        }
        EXPECT_EQ(r.err, as_written(expected)) << separator;
    }
    EXPECT_FALSE(fs::exists(folder / "run1.filtered.txt"));
    EXPECT_EQ(read_file(folder / "runs" / "Run3.filtered.txt"), copy_of(report));
}

// A pattern that matches only folders names no report: it fails as one
// that matches nothing, and the others go on.
TEST_F(CommandLine, APatternMatchingOnlyFoldersIsReported) {
    fs::create_directories(folder / "a folder");
    fs::create_directories(folder / "b folder");
    const program_run r = run({"--beside", "* folder", "report.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, as_written("* folder: No such file or directory\n"));
    EXPECT_EQ(entries(), (std::map<std::string, std::string>{
                             {"report.txt", report}, {"a folder", folder_mark},
                             {"b folder", folder_mark}, {"report.filtered.txt", copy_of(report)}}));
}

// One report in the spellings that Windows takes for its name: one copy,
// named after the report's own name, and nothing said.
TEST_F(CommandLine, OneReportInManySpellingsIsFilteredOnce) {
    write_file(folder / "long report name.txt", report_two);
    const std::string short_name = short_name_of(folder / "long report name.txt");
    std::vector<std::string> arguments = {"--beside", "report.txt", "REPORT.TXT", "report.txt.",
                                          "Report.Txt  ", ".\\report.txt", "long report name.txt"};
    if (!short_name.empty() && short_name != "long report name.txt")
        arguments.push_back(short_name);
    arguments.push_back("LONG REPORT NAME.TXT.");
    const program_run r = run(arguments);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(entries(), (std::map<std::string, std::string>{
                             {"report.txt", report}, {"long report name.txt", report_two},
                             {"report.filtered.txt", copy_of(report)},
                             {"long report name.filtered.txt", copy_of(report_two)}}));
}

// A name that the system takes otherwise than typed gives the copy of the
// name taken: sp.txt. is sp.txt, whose copy is sp.filtered.txt; a short
// name's copy is named after the long one.
TEST_F(CommandLine, TheCopysNameComesFromTheNameTheSystemTakes) {
    write_file(folder / "sp.txt", report);
    write_file(folder / "a long report.txt", report_two);
    const std::string short_name = short_name_of(folder / "a long report.txt");
    for (const std::string& given : {std::string("sp.txt."), std::string("sp.txt "),
                                     std::string("sp.txt. . ")}) {
        const program_run r = run({"--beside", "-f", given});
        EXPECT_EQ(r.status, 0) << given;
        EXPECT_EQ(r.err, "") << given;
    }
    if (!short_name.empty() && short_name != "a long report.txt") {
        const program_run r = run({"--beside", short_name});
        EXPECT_EQ(r.status, 0) << short_name;
        EXPECT_EQ(r.err, "") << short_name;
    }
    std::map<std::string, std::string> after = {
        {"report.txt", report}, {"sp.txt", report}, {"a long report.txt", report_two},
        {"sp.filtered.txt", copy_of(report)}};
    if (!short_name.empty() && short_name != "a long report.txt")
        after["a long report.filtered.txt"] = copy_of(report_two);
    EXPECT_EQ(entries(), after);
}

// Names of files that do not exist are told apart by the names the system
// takes, in any case, Z and z too.
TEST_F(CommandLine, MissingReportsInOtherSpellingsAreReportedOnce) {
    const program_run r =
        run({"--beside", "Zed.txt", "zED.TXT", "zed.txt.", "other.txt", "REPORT.FILTERED.TXT",
             "report.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, as_written("Zed.txt: No such file or directory\n"
                                "other.txt: No such file or directory\n"));
    EXPECT_EQ(entries(), (std::map<std::string, std::string>{
                             {"report.txt", report}, {"report.filtered.txt", copy_of(report)}}));
}

// A folder named by its short name, for files that exist and for names
// that do not: the folder's long name decides.
TEST_F(CommandLine, AFolderByItsShortNameIsTheFolder) {
    const fs::path folder_path = folder / "a long folder name";
    fs::create_directories(folder_path);
    write_file(folder_path / "run.txt", report_two);
    const std::string short_folder = short_name_of(folder_path);
    if (short_folder.empty() || short_folder == "a long folder name")
        GTEST_SKIP() << "this volume gives no short names";
    const program_run r =
        run({"--beside", short_folder + "\\missing.txt", "a long folder name\\MISSING.txt",
             short_folder + "\\run.filtered.txt", "a long folder name\\run.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, as_written(short_folder + "\\missing.txt: No such file or directory\n"));
    EXPECT_EQ(read_file(folder_path / "run.filtered.txt"), copy_of(report_two));
    EXPECT_FALSE(fs::exists(folder_path / "run.filtered.filtered.txt"));
}

// A report whose whole path is longer than the 260 characters of Windows'
// old limit: its name is normalised in full, and its copy named after it.
TEST_F(CommandLine, APathLongerThanTheOldLimitIsNormalisedInFull) {
    const std::string deep = std::string(120, 'd') + "\\" + std::string(120, 'e');
    std::error_code failed;
    fs::create_directories(folder / deep, failed);
    if (failed)
        GTEST_SKIP() << "no paths this long here: " << failed.message();
    write_file(folder / deep / "report.txt", report_two);
    const fs::path report_path = fs::absolute(folder / deep / "report.txt");
    ASSERT_GT(report_path.native().size(), 260u);
    const program_run r = run({"--beside", report_path.string() + ".", report_path.string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(folder / deep / "report.filtered.txt"), copy_of(report_two));
}

}  // namespace
