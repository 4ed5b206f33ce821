// The command line: the built program run on temporary files, checking its
// exit status, the exact text on standard error and what became of both files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "program_texts.hpp"
#include "run_program.hpp"
#include "section_filter.hpp"
#include "test_files.hpp"
#include "utf16_bytes.hpp"

namespace fs = std::filesystem;

namespace {

const std::string filtered_report =
    "opening\nCOMPONENTS IN SOUNDING FORMAT\nunits\n"
    "COMPONENTS IN PROFILE FORMAT\nprofile row\nAPPARENT RESISTIVITIES\n";
const std::string usage_first_line = "usage: report-filter INPUT OUTPUT\n";

// What is said when a folder is opened as a file, on every system.
const std::string folder_error = "Is a directory";

// The path named by UTF-8 text, on every system.
fs::path utf8_path(const std::string& name) {
    return fs::path(std::u8string(name.begin(), name.end()));
}

// Each test works in a folder of its own holding "report.txt".
class CommandLine : public folder_with_report {
protected:
    CommandLine() : folder_with_report("report-filter-cli-") {}
    program_run run(const std::vector<std::string>& arguments, const fs::path& input = {}) {
        return run_program(arguments, folder, input);
    }
};

TEST_F(CommandLine, ASuccessfulRunPrintsNothing) {
    const program_run r = run({"report.txt", "copy.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(folder / "copy.txt"), as_written(filtered_report));
}

TEST_F(CommandLine, FiltersTheSampleReport) {
    // Absolute from here: the program runs in another folder, which on
    // Windows may lie on another drive.
    const fs::path examples = fs::absolute(REPORT_FILTER_EXAMPLES);
    const program_run r = run({(examples / "survey-report.txt").string(), "copy.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(folder / "copy.txt"),
              as_written(read_file(examples / "survey-report.filtered.txt")));
}

TEST_F(CommandLine, ReplacesAnExistingOutputAndIgnoresExtraArguments) {
    write_file(folder / "copy.txt", std::string(10000, 'z'));
    const program_run r = run({"report.txt", "copy.txt", "extra", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(folder / "copy.txt"), as_written(filtered_report));
}

TEST_F(CommandLine, DashMeansStandardInputAndOutput) {
    const program_run r = run({"-", "-"}, folder / "report.txt");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, as_written(filtered_report));
    EXPECT_EQ(r.err, "");
}

TEST_F(CommandLine, AFileNamedDashIsReachedThroughItsPath) {
    write_file(folder / "-", report);
    const program_run r = run({"./-", "copy.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(folder / "copy.txt"), as_written(filtered_report));
}

// A report in UTF-16 with its byte-order mark, as Windows PowerShell and
// Notepad write it, in either byte order: filtered in units, the copy in the
// report's encoding, by file and through the standard streams.  Its units
// include ones whose bytes are a line-feed, a CR or 0x1A in the other order,
// a lone surrogate, and it ends in an odd byte.
TEST_F(CommandLine, ReportsInUtf16AreFilteredInUnits) {
    const std::u16string units =
        u"opening \u0A0D\u0D0A\u0A00\u1A00\u010A\u011A\n"
        u"COMPONENTS IN SOUNDING FORMAT\r\nunits \u00E9\nsounding row\n"
        u"COMPONENTS IN PROFILE FORMAT\nprofile \xD800 row\r\n"
        u"APPARENT RESISTIVITIES\nresistivity row\nlast";
    for (const bool big_endian : {false, true}) {
        std::string bytes = (big_endian ? "\xFE\xFF" : "\xFF\xFE") + utf16_bytes(units, big_endian);
        bytes += '\x0A';
        const std::string expected = reference_copy(bytes, on_windows);
        ASSERT_NE(expected, bytes);
        write_file(folder / "report16.txt", bytes);
        const char* order = big_endian ? "big-endian" : "little-endian";
        const program_run by_file = run({"report16.txt", "copy.txt"});
        EXPECT_EQ(by_file.status, 0) << order;
        EXPECT_EQ(by_file.err, "") << order;
        EXPECT_EQ(read_file(folder / "copy.txt"), expected) << order;
        const program_run by_streams = run({"-", "-"}, folder / "report16.txt");
        EXPECT_EQ(by_streams.status, 0) << order;
        EXPECT_EQ(by_streams.out, expected) << order;
    }
}

// Only "-" itself means a standard stream: a path that begins with a dash
// names a file.
TEST_F(CommandLine, PathsBeginningWithADashAreFiles) {
    write_file(folder / "-report.txt", report);
    // Standard input is empty: read by mistake, it would give an empty copy.
    const program_run r = run({"-report.txt", "-copy.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(folder / "-copy.txt"), as_written(filtered_report));
}

// A failed open: status 1, the exact report, and the output left as it was.
struct open_failure {
    const char* name;  // letters, digits and _: it names the test case too
    std::vector<std::string> arguments;
    std::string report_line;
};

// Shown by its name in GoogleTest's messages.
void PrintTo(const open_failure& f, std::ostream* out) { *out << f.name; }

// Each case is a test of its own, so that a platform where every start of
// the program is slow can pick the cases that matter there.
class FailedOpen : public CommandLine, public ::testing::WithParamInterface<open_failure> {};

TEST_P(FailedOpen, IsReportedAndLeavesTheOutputAlone) {
    const open_failure& f = GetParam();
    fs::create_directories(folder / "a folder");
    write_file(folder / "copy.txt", "earlier result\n");
    const program_run r = run(f.arguments);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, as_written(f.report_line));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(folder / "copy.txt"), "earlier result\n");
    EXPECT_EQ(read_file(folder / "report.txt"), report);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, FailedOpen,
    ::testing::Values(
        open_failure{"missing_input", {"missing.txt", "copy.txt"},
                     "missing.txt: No such file or directory\n"},
        open_failure{"input_a_folder", {"a folder", "copy.txt"}, "a folder: " + folder_error + "\n"},
        open_failure{"empty_input_path", {"", "copy.txt"}, "Invalid argument\n"},
        open_failure{"both_missing_only_the_input_is_reported", {"missing.txt", "no/such/dir/out"},
                     "missing.txt: No such file or directory\n"}),
    [](const ::testing::TestParamInfo<open_failure>& info) { return std::string(info.param.name); });

TEST_F(CommandLine, OutputsThatCannotBeOpenedAreReported) {
    fs::create_directories(folder / "a folder");
    const std::vector<open_failure> failures = {
        {"empty_output_path", {"report.txt", ""}, "Invalid argument\n"},
        {"output_in_a_missing_folder", {"report.txt", "no/such/dir/out"},
         "no/such/dir/out: No such file or directory\n"},
        {"output_a_folder", {"report.txt", "a folder"}, "a folder: " + folder_error + "\n"},
    };
    for (const open_failure& f : failures) {
        const program_run r = run(f.arguments);
        EXPECT_EQ(r.status, 1) << f.name;
        EXPECT_EQ(r.err, as_written(f.report_line)) << f.name;
        EXPECT_EQ(read_file(folder / "report.txt"), report) << f.name;
    }
}

// Input and output that are one file, however the output names it: refused
// before anything is written, the input intact.
struct same_file {
    const char* name;  // letters, digits and _: it names the test case too
    std::string output;
    bool input_is_standard_input;  // "-" as INPUT, report.txt redirected to it
};

std::vector<same_file> same_file_cases() {
    std::vector<same_file> cases = {
        {"same_name", "report.txt", false},
        {"dot_slash", "./report.txt", false},
        {"hard_link", "hard.txt", false},
        {"standard_input_redirected_from_the_output", "report.txt", true},
    };
    if (on_windows) {
        // File names differing only in case name one file there.
        cases.push_back({"other_case", "REPORT.TXT", false});
        cases.push_back({"backslash_and_other_case", ".\\Report.Txt", false});
    } else {
        // Symbolic links need a privilege on Windows, and its C++ library
        // here cannot make them.
        cases.push_back({"symbolic_link", "link.txt", false});
    }
    return cases;
}

void PrintTo(const same_file& c, std::ostream* out) { *out << c.name; }

// Each case is a test of its own, as for FailedOpen.
class SameFile : public CommandLine, public ::testing::WithParamInterface<same_file> {};

TEST_P(SameFile, IsRefusedAndTheInputKept) {
    const same_file& c = GetParam();
    fs::create_hard_link(folder / "report.txt", folder / "hard.txt");
    if (!on_windows)
        fs::create_symlink("report.txt", folder / "link.txt");
    const program_run r = c.input_is_standard_input
                              ? run({"-", c.output}, folder / "report.txt")
                              : run({"report.txt", c.output});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, as_written(c.output + ": input and output are the same file\n"));
    EXPECT_EQ(read_file(folder / "report.txt"), report);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, SameFile, ::testing::ValuesIn(same_file_cases()),
    [](const ::testing::TestParamInfo<same_file>& info) { return std::string(info.param.name); });

// The whole usage text, and nothing more: the advice for a double-click,
// and the wait for a key that it announces, belong to a console window of
// the program's own alone, never to a run from a shell or a program.
TEST_F(CommandLine, UsageErrorsHelpAndVersion) {
    // Options are matched whole: one that only begins like --help, -h or
    // --version is a path, and alone it is one argument too few.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"report.txt"},
          std::vector<std::string>{"--helpful"}, std::vector<std::string>{"--versions"},
          std::vector<std::string>{"-hx"}}) {
        const std::string name = arguments.empty() ? "no arguments" : arguments[0];
        const program_run r = run(arguments);
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_EQ(r.out, "") << name;
        EXPECT_EQ(r.err, as_written(usage_text)) << name;
        // One path is not a report to filter beside itself, as at the desktop.
        EXPECT_FALSE(fs::exists(folder / "report.filtered.txt")) << name;
    }
    for (const std::string help : {"--help", "-h"}) {
        const program_run r = run({help});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, as_written(usage_text));
    }
    const program_run r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, as_written("report-filter " REPORT_FILTER_VERSION "\n"
                                "License MIT: <https://opensource.org/licenses/MIT>.\n"));
}

// A read that fails is a failure, not the end of the report: reading
// /proc/self/mem from its start fails with EIO, as a disk or a network
// file system may fail part-way.  Taken as the end, it would give status 0
// and an empty copy.
TEST_F(CommandLine, AFailedReadFailsTheRun) {
    if (on_windows)
        GTEST_SKIP() << "Linux's /proc; the Windows fault matrix makes reads fail there";
    const program_run r = run({"/proc/self/mem", "copy.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "/proc/self/mem: Input/output error\n");
}

// "/?" asks a Windows console program for its usage; elsewhere it is a path
// like any other, so alone it is one argument too few, and as an input it is
// a file that does not exist.
struct slash_question_case {
    std::vector<std::string> arguments;
    int status;
    std::string out;  // how standard output starts; "" when it must stay empty
    std::string err;  // how standard error starts; "" when it must stay empty
};

// Returns the first size() bytes of `text` when `start` is not empty, else
// all of it: what is compared with `start`.
std::string head_for(const std::string& text, const std::string& start) {
    return start.empty() ? text : text.substr(0, start.size());
}

TEST_F(CommandLine, SlashQuestionMarkAsksForTheUsageOnWindowsOnly) {
    std::vector<slash_question_case> cases;
    if (on_windows) {
        cases = {{{"/?"}, 0, usage_first_line, ""}};
    } else {
        cases = {
            {{"/?"}, 2, "", usage_first_line},
            {{"/?", "copy.txt"}, 1, "", "/?: No such file or directory\n"},
        };
    }
    for (const slash_question_case& c : cases) {
        const program_run r = run(c.arguments);
        const std::string name = std::to_string(c.arguments.size()) + " argument(s)";
        const std::string out = as_written(c.out);
        const std::string err = as_written(c.err);
        EXPECT_EQ(r.status, c.status) << name;
        EXPECT_EQ(head_for(r.out, out), out) << name;
        EXPECT_EQ(head_for(r.err, err), err) << name;
    }
    // On Windows the whole usage text, as --help prints it.
    if (on_windows) {
        EXPECT_EQ(run({"/?"}).out, run({"--help"}).out);
    }
    EXPECT_FALSE(fs::exists(folder / "copy.txt"));
}

// A reader that has gone (a pager closed early, "| head") ends the run
// without a report, whether the write fails during the pass or only when the
// output is flushed at the end.  Windows reports this as a failed write to a
// pipe being closed, not as a broken pipe.
TEST_F(CommandLine, AReaderThatHasGoneEndsTheRunQuietly) {
    std::string long_report;
    while (long_report.size() < 1000000)
        long_report += "an opening line that is kept\n";
    write_file(folder / "long.txt", long_report);
    std::vector<std::string> inputs = {"long.txt"};
    // Wine's pipes take a short write even after their reader has gone, so
    // the failure at the final flush is seen on Linux only.
    if (!on_windows)
        inputs.push_back("report.txt");
    for (const std::string& input : inputs) {
        const program_run r = run_program({input, "-"}, folder, {}, output_sink::closed_pipe);
        EXPECT_EQ(r.status, 1) << input;
        EXPECT_EQ(r.err, "") << input;
    }
}

// Lines longer than the filter's block, which it must grow to hold them: each
// is copied or left out whole, a heading is found far into one, and the line
// after a sounding heading passes whole however long it is.
TEST_F(CommandLine, LinesLongerThanTheBlockAreCopiedOrLeftOutWhole) {
    const std::size_t block = default_block_size;
    const std::string kept(block + 1, 'k');
    const std::string resistivity_line = std::string(block + block / 2, 'r') + "APPARENT RESISTIVITIES";
    const std::string left_out(2 * block + 3, 'x');
    const std::string profile_line =
        std::string(block - 10, 'p') + "COMPONENTS IN PROFILE FORMAT" + std::string(block, 'q');
    const std::string after_sounding(3 * block, 'u');
    write_file(folder / "long.txt", kept + "\n" + resistivity_line + "\n" + left_out + "\n" +
                                        profile_line + "\nCOMPONENTS IN SOUNDING FORMAT\n" +
                                        after_sounding + "\n" + left_out + "\n");
    const std::string expected =
        as_written(kept + "\n" + resistivity_line + "\n" + profile_line +
                   "\nCOMPONENTS IN SOUNDING FORMAT\n" + after_sounding + "\n");

    const program_run r = run({"long.txt", "copy.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Compared here rather than printed whole: the copy is megabytes long.
    const std::string copy = read_file(folder / "copy.txt");
    const auto first_difference =
        std::mismatch(copy.begin(), copy.end(), expected.begin(), expected.end()).first -
        copy.begin();
    EXPECT_EQ(copy.size(), expected.size());
    EXPECT_TRUE(copy == expected) << "the copy differs from byte " << first_difference;
}

// Line ends and the byte 0x1A: on Windows the program's text streams read CR
// LF as a line-feed, write every line-feed as CR LF and stop reading at 0x1A;
// elsewhere every byte passes unchanged.
struct line_end_case {
    const char* name;
    std::string report;
    std::string windows;    // the copy written on Windows
    std::string elsewhere;  // the copy written elsewhere
};

TEST_F(CommandLine, LineEndsFollowThePlatformsTextStreams) {
    const std::string ctrl_z = "\x1a";
    const std::vector<line_end_case> cases = {
        {"line-feeds come out as CR LF on Windows",
         "opening\nAPPARENT RESISTIVITIES\nrow\n",
         "opening\r\nAPPARENT RESISTIVITIES\r\n",
         "opening\nAPPARENT RESISTIVITIES\n"},
        {"CR LF stays CR LF",
         "opening\r\nAPPARENT RESISTIVITIES\r\nrow\r\nCOMPONENTS IN PROFILE FORMAT\r\nlast",
         "opening\r\nAPPARENT RESISTIVITIES\r\nCOMPONENTS IN PROFILE FORMAT\r\nlast",
         "opening\r\nAPPARENT RESISTIVITIES\r\nCOMPONENTS IN PROFILE FORMAT\r\nlast"},
        {"a lone CR is an ordinary byte", "a\rb\r\r\nc\r", "a\rb\r\r\nc\r",
         "a\rb\r\r\nc\r"},
        {"0x1A inside a line", "one\ntwo" + ctrl_z + "three\nfour\n", "one\r\ntwo",
         "one\ntwo" + ctrl_z + "three\nfour\n"},
        {"a CR before 0x1A stays", "one\r\ntwo\r" + ctrl_z + "\nthree\r\n", "one\r\ntwo\r",
         "one\r\ntwo\r" + ctrl_z + "\nthree\r\n"},
        {"nothing after 0x1A is read, not even a heading",
         "kept\nAPPARENT RESISTIVITIES\nleft out\n" + ctrl_z +
             "COMPONENTS IN PROFILE FORMAT\nafter\n",
         "kept\r\nAPPARENT RESISTIVITIES\r\n",
         "kept\nAPPARENT RESISTIVITIES\n" + ctrl_z + "COMPONENTS IN PROFILE FORMAT\nafter\n"},
    };
    for (const line_end_case& c : cases) {
        const std::string& expected = on_windows ? c.windows : c.elsewhere;
        write_file(folder / "lines.txt", c.report);
        const program_run by_name = run({"lines.txt", "copy.txt"});
        EXPECT_EQ(by_name.status, 0) << c.name;
        EXPECT_EQ(by_name.err, "") << c.name;
        EXPECT_EQ(read_file(folder / "copy.txt"), expected) << c.name;
        const program_run by_dash = run({"-", "-"}, folder / "lines.txt");
        EXPECT_EQ(by_dash.status, 0) << c.name << ", standard streams";
        EXPECT_EQ(by_dash.out, expected) << c.name << ", standard streams";
    }
}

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

const std::string folder_mark = "/";
const std::string report_two = "two\nAPPARENT RESISTIVITIES\nleft out\nCOMPONENTS IN PROFILE FORMAT\n";

// The copy the program writes of `text`.
std::string copy_of(const std::string& text) {
    return reference_copy(text, on_windows);
}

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

class Beside : public CommandLine, public ::testing::WithParamInterface<beside_case> {
protected:
    // Every entry of the folder: a file's bytes, or folder_mark.
    std::map<std::string, std::string> entries() {
        std::map<std::string, std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            found[entry.path().filename().string()] =
                entry.is_directory() ? folder_mark : read_file(entry.path());
        return found;
    }
};

TEST_P(Beside, EachReportGetsItsCopyOrOneLine) {
    const beside_case& c = GetParam();
    for (const auto& [name, text] : c.before) {
        if (text == folder_mark)
            fs::create_directories(folder / name);
        else
            write_file(folder / name, text);
    }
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
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--beside"}, std::vector<std::string>{"--beside", "--force"},
          std::vector<std::string>{"--force", "report.txt", "copy.txt"},
          std::vector<std::string>{"-f", "report.txt"}}) {
        const program_run r = run(arguments);
        EXPECT_EQ(r.status, 2) << arguments.back();
        EXPECT_EQ(r.err, as_written(usage_text)) << arguments.back();
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "report.txt");
}

// On Windows, where cmd hands * and ? to the program as typed, the program
// expands them in a report's name as Windows' own tools do: the files (not
// the folders) that match, a report and its copy among them filtered once;
// a pattern that matches nothing is a report that fails.  Elsewhere the
// shell has expanded them, and a * left is part of a name.
TEST_F(CommandLine, WildcardsInReportsAreExpandedOnWindowsOnly) {
    write_file(folder / "two.txt", report_two);
    write_file(folder / "report.filtered.txt", earlier_result);
    fs::create_directories(folder / "a folder.txt");
    const program_run r = run({"--beside", "--force", "*.txt", "none*.txt"});
    EXPECT_EQ(r.status, 1);
    if (on_windows) {
        EXPECT_EQ(r.err, as_written("none*.txt: No such file or directory\n"));
        EXPECT_EQ(read_file(folder / "report.filtered.txt"), copy_of(report));
        EXPECT_EQ(read_file(folder / "two.filtered.txt"), copy_of(report_two));
        EXPECT_FALSE(fs::exists(folder / "report.filtered.filtered.txt"));
        EXPECT_FALSE(fs::exists(folder / "a folder.filtered.txt"));
    } else {
        EXPECT_EQ(r.err, "*.txt: No such file or directory\nnone*.txt: No such file or directory\n");
        EXPECT_EQ(read_file(folder / "report.filtered.txt"), earlier_result);
        EXPECT_FALSE(fs::exists(folder / "two.filtered.txt"));
    }
}

// Names in three scripts at once: no ANSI code page holds them all, so on
// Windows only the wide-character calls reach these files.  A redirected
// standard error receives the name in UTF-8.
TEST_F(CommandLine, PathsOutsideTheAnsiCodePage) {
    // Cyrillic, Greek and Japanese letters, in UTF-8.
    const std::string input = "отчёт-αναφορά-報告.txt";
    const std::string output = "копия-αντίγραφο-写し.txt";
    const std::string missing = "нет-λείπει-無い.txt";
    write_file(folder / utf8_path(input), report);

    const program_run copied = run({input, output});
    EXPECT_EQ(copied.status, 0);
    EXPECT_EQ(copied.err, "");
    EXPECT_EQ(read_file(folder / utf8_path(output)), as_written(filtered_report));

    const program_run not_found = run({missing, output});
    EXPECT_EQ(not_found.status, 1);
    EXPECT_EQ(not_found.err, as_written(missing + ": No such file or directory\n"));

    const program_run same = run({input, input});
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, as_written(input + ": input and output are the same file\n"));
    EXPECT_EQ(read_file(folder / utf8_path(input)), report);
}

}  // namespace
