// Copies beside their reports (--beside): each report filtered into
// NAME.filtered.EXT beside it, each copy whole or not at all, a report
// named twice in any spelling, or with its own copy, filtered once, from
// the report; -v names each copy written.  The built program run on
// temporary folders, every entry of which is checked afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "command_line_run.hpp"

namespace fs = std::filesystem;

namespace {

// --beside: each report filtered into NAME.filtered.EXT beside it, each copy
// whole or not at all.  Nothing is said of a copy written; one line for each
// report that failed, the others written all the same.  Every entry of the
// folder afterwards is listed, so that a new file left behind, or a copy
// of a copy, shows.
struct beside_case {
    const char* name;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> before;  // besides report.txt; "/" makes a folder
    int status;
    std::string err;
    std::map<std::string, std::string> after;   // every entry of the folder
};

std::vector<beside_case> beside_cases() {
    const std::string kept = "report.filtered.txt: exists already, not replaced without --force\n";
    return {
        {"two_reports", {"--beside", "report.txt", "two.txt"}, {{"two.txt", report_two}}, 0, "",
         {{"report.txt", report}, {"two.txt", report_two},
          {"report.filtered.txt", copy_of(report)}, {"two.filtered.txt", copy_of(report_two)}}},
        {"an_existing_copy_is_kept_without_force", {"--beside", "report.txt", "two.txt"},
         {{"two.txt", report_two}, {"report.filtered.txt", earlier_result}}, 1, kept,
         {{"report.txt", report}, {"two.txt", report_two}, {"report.filtered.txt", earlier_result},
          {"two.filtered.txt", copy_of(report_two)}}},
        {"an_existing_copy_is_replaced_with_force", {"--force", "--beside", "report.txt"},
         {{"report.filtered.txt", earlier_result}}, 0, "",
         {{"report.txt", report}, {"report.filtered.txt", copy_of(report)}}},
        {"f_is_force", {"--beside", "-f", "report.txt"}, {{"report.filtered.txt", earlier_result}},
         0, "", {{"report.txt", report}, {"report.filtered.txt", copy_of(report)}}},
        {"the_copy_first_then_its_report", {"--beside", "-f", "report.filtered.txt", "report.txt"},
         {{"report.filtered.txt", earlier_result}}, 0, "",
         {{"report.txt", report}, {"report.filtered.txt", copy_of(report)}}},
        {"the_report_then_its_copy_without_force",
         {"--beside", "report.txt", "report.filtered.txt"},
         {{"report.filtered.txt", earlier_result}}, 1, kept,
         {{"report.txt", report}, {"report.filtered.txt", earlier_result}}},
        {"a_report_given_twice", {"--beside", "report.txt", "report.txt"}, {}, 0, "",
         {{"report.txt", report}, {"report.filtered.txt", copy_of(report)}}},
        {"f_after_the_report", {"--beside", "report.txt", "-f"},
         {{"report.filtered.txt", earlier_result}}, 0, "",
         {{"report.txt", report}, {"report.filtered.txt", copy_of(report)}}},
        {"force_long_after_the_reports", {"--beside", "report.txt", "two.txt", "--force"},
         {{"two.txt", report_two}, {"two.filtered.txt", earlier_result}}, 0, "",
         {{"report.txt", report}, {"two.txt", report_two},
          {"report.filtered.txt", copy_of(report)}, {"two.filtered.txt", copy_of(report_two)}}},
        {"beside_after_the_reports", {"report.txt", "two.txt", "--beside"},
         {{"two.txt", report_two}}, 0, "",
         {{"report.txt", report}, {"two.txt", report_two},
          {"report.filtered.txt", copy_of(report)}, {"two.filtered.txt", copy_of(report_two)}}},
        // One report in two spellings: one copy, and nothing said of the
        // copy that the run itself wrote.
        {"a_report_in_two_spellings", {"--beside", "report.txt", "./report.txt"}, {}, 0, "",
         {{"report.txt", report}, {"report.filtered.txt", copy_of(report)}}},
        {"a_report_in_a_folder_through_a_doubled_slash", {"--beside", "d/a.txt", "d//a.txt", "./d/a.txt"},
         {{"d", folder_mark}, {"d/a.txt", report_two}}, 0, "",
         {{"report.txt", report}, {"d", folder_mark}, {"d/a.txt", report_two},
          {"d/a.filtered.txt", copy_of(report_two)}}},
        {"a_report_and_its_copy_in_other_spellings", {"--beside", "-f", "d//a.txt", "d/a.filtered.txt"},
         {{"d", folder_mark}, {"d/a.txt", report_two}, {"d/a.filtered.txt", earlier_result}}, 0, "",
         {{"report.txt", report}, {"d", folder_mark}, {"d/a.txt", report_two},
          {"d/a.filtered.txt", copy_of(report_two)}}},
        {"a_copy_not_yet_written_in_another_spelling", {"--beside", "./d/a.filtered.txt", "d//a.txt"},
         {{"d", folder_mark}, {"d/a.txt", report_two}}, 0, "",
         {{"report.txt", report}, {"d", folder_mark}, {"d/a.txt", report_two},
          {"d/a.filtered.txt", copy_of(report_two)}}},
        {"a_missing_report_in_two_spellings", {"--beside", "missing.txt", "./missing.txt", "report.txt"},
         {}, 1, "missing.txt: No such file or directory\n",
         {{"report.txt", report}, {"report.filtered.txt", copy_of(report)}}},
        {"a_missing_report_among_good_ones", {"--beside", "report.txt", "missing.txt", "two.txt"},
         {{"two.txt", report_two}}, 1, "missing.txt: No such file or directory\n",
         {{"report.txt", report}, {"two.txt", report_two},
          {"report.filtered.txt", copy_of(report)}, {"two.filtered.txt", copy_of(report_two)}}},
        {"a_folder_among_the_reports", {"--beside", "a folder", "report.txt"},
         {{"a folder", folder_mark}}, 1, "a folder: " + folder_error + "\n",
         {{"report.txt", report}, {"a folder", folder_mark},
          {"report.filtered.txt", copy_of(report)}}},
        // The new file is written whole, and then cannot take the copy's
        // name: it is removed, and the folder in the way stays.
        {"a_folder_where_the_copy_goes", {"--beside", "--force", "report.txt", "two.txt"},
         {{"two.txt", report_two}, {"report.filtered.txt", folder_mark}}, 1,
         "report.filtered.txt: " + folder_error + "\n",
         {{"report.txt", report}, {"two.txt", report_two}, {"report.filtered.txt", folder_mark},
          {"two.filtered.txt", copy_of(report_two)}}},
        {"standard_input_has_no_folder", {"--beside", "-", "report.txt"}, {}, 1,
         "-: standard input has no copy beside it\n",
         {{"report.txt", report}, {"report.filtered.txt", copy_of(report)}}},
        {"after_two_dashes_every_argument_is_a_report", {"--beside", "--", "-f"}, {}, 1,
         "-f: No such file or directory\n", {{"report.txt", report}}},
    };
}

void PrintTo(const beside_case& c, std::ostream* out) { *out << c.name; }

class Beside : public CommandLine, public ::testing::WithParamInterface<beside_case> {};

TEST_P(Beside, EachReportGetsItsCopyOrOneLine) {
    const beside_case& c = GetParam();
    make(c.before);
    const program_run r = run(c.arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, as_written(c.err));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(entries(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, Beside, ::testing::ValuesIn(beside_cases()),
    [](const ::testing::TestParamInfo<beside_case>& info) { return std::string(info.param.name); });

// --beside with no report, and --force without --beside, are usage errors;
// nothing is written.
TEST_F(CommandLine, BesideWithoutReportsAndForceAloneAreUsageErrors) {
    struct { std::vector<std::string> arguments; std::string what; } cases[] = {
        {{"--beside"}, "--beside needs at least one REPORT"},
        {{"--beside", "--force"}, "--beside needs at least one REPORT"},
        {{"-v", "--beside", "--"}, "--beside needs at least one REPORT"},
        {{"--force", "report.txt", "copy.txt"}, "--force works only with --beside"},
        {{"report.txt", "-f"}, "--force works only with --beside"},
    };
    for (const auto& c : cases) {
        const program_run r = run(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments.back();
        EXPECT_EQ(r.out, "") << c.arguments.back();
        EXPECT_EQ(r.err, as_written(usage_error(c.what))) << c.arguments.back();
    }
    EXPECT_EQ(entries(), (std::map<std::string, std::string>{{"report.txt", report}}));
}

// The line that -v writes for a copy of `text`, named `copy`.
std::string written_line(const std::string& copy, const std::string& text) {
    const std::string written = copy_of(text);
    return copy + ": written, " + std::to_string(written.size()) + " bytes from the report's " +
           std::to_string(text.size()) + " (" + std::to_string(written.size() * 100 / text.size()) +
           "%)\n";
}

// -v: one line for each copy written, in the order of the reports, among
// the reports of those that failed; none for a copy kept.
TEST_F(CommandLine, VerboseNamesEachCopyWritten) {
    make({{"two.txt", report_two}, {"kept.txt", earlier_result}, {"kept.filtered.txt", earlier_result}});
    const program_run r = run({"-v", "--beside", "report.txt", "kept.txt", "missing.txt", "two.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, as_written(written_line("report.filtered.txt", report) +
                                "kept.filtered.txt: exists already, not replaced without --force\n" +
                                "missing.txt: No such file or directory\n" +
                                written_line("two.filtered.txt", report_two)));
    EXPECT_EQ(read_file(folder / "kept.filtered.txt"), earlier_result);
    const program_run forced = run({"--beside", "--verbose", "-f", "./two.txt"});
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.err, as_written(written_line("./two.filtered.txt", report_two)));
    const program_run quiet = run({"--beside", "-f", "two.txt"});
    EXPECT_EQ(quiet.err, "");
}

// A report reached through a link, and an earlier copy reached so: one
// file, filtered once, under the first name given.
TEST_F(CommandLine, AReportThroughALinkIsTheReport) {
    fs::create_hard_link(folder / "report.txt", folder / "hard.txt");
    write_file(folder / "report.filtered.txt", earlier_result);
    std::vector<std::string> arguments = {"--beside", "-f", "report.txt", "hard.txt"};
    std::map<std::string, std::string> after = {{"report.txt", report}, {"hard.txt", report},
                                                {"report.filtered.txt", copy_of(report)}};
    if (!on_windows) {
        // Symbolic links need a privilege on Windows.
        fs::create_symlink("report.txt", folder / "link.txt");
        fs::create_symlink("report.filtered.txt", folder / "copy-link.txt");
        arguments.insert(arguments.end(), {"link.txt", "copy-link.txt"});
        after["link.txt"] = report;
        after["copy-link.txt"] = copy_of(report);
    }
    const program_run r = run(arguments);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(entries(), after);
}

// A copy's name that leads to the report itself (a hard link, left by hand
// or by another tool): without --force it is kept; with it, the name gets
// the copy, and the report, which the copy never touched, stays byte for
// byte.
TEST_F(CommandLine, ACopysNameThatLeadsToTheReportNeverDamagesIt) {
    fs::create_hard_link(folder / "report.txt", folder / "report.filtered.txt");
    const program_run kept = run({"--beside", "report.txt"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err,
              as_written("report.filtered.txt: exists already, not replaced without --force\n"));
    EXPECT_EQ(entries(), (std::map<std::string, std::string>{{"report.txt", report},
                                                             {"report.filtered.txt", report}}));
    const program_run forced = run({"--beside", "-f", "report.txt"});
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.err, "");
    EXPECT_EQ(entries(), (std::map<std::string, std::string>{
                             {"report.txt", report}, {"report.filtered.txt", copy_of(report)}}));
}

// Elsewhere than on Windows the shell expands wildcards: a * that reaches
// the program is part of a name (windows_names_test: Windows' own).
TEST_F(CommandLine, AWildcardLeftByTheShellIsAName) {
    if (on_windows)
        GTEST_SKIP() << "Windows programs expand their own wildcards";
    write_file(folder / "two.txt", report_two);
    write_file(folder / "report.filtered.txt", earlier_result);
    const program_run r = run({"--beside", "--force", "*.txt", "none*.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "*.txt: No such file or directory\nnone*.txt: No such file or directory\n");
    EXPECT_EQ(read_file(folder / "report.filtered.txt"), earlier_result);
    EXPECT_FALSE(fs::exists(folder / "two.filtered.txt"));
    write_file(folder / "*.txt", report_two);
    EXPECT_EQ(run({"--beside", "*.txt"}).status, 0);
    EXPECT_EQ(read_file(folder / "*.filtered.txt"), copy_of(report_two));
    EXPECT_FALSE(fs::exists(folder / "two.filtered.txt"));
}

}  // namespace
