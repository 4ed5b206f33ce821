// The command line: the built program run on temporary files, checking its
// exit status, the exact text on standard error and what became of both
// files; its options, anywhere before "--", and its usage errors, which
// open nothing.  The copies beside reports are beside_test's, the Windows
// names windows_names_test's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "command_line_run.hpp"
#include "section_filter.hpp"
#include "utf16_bytes.hpp"

namespace fs = std::filesystem;

namespace {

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

TEST_F(CommandLine, ReplacesAnExistingOutput) {
    write_file(folder / "copy.txt", std::string(10000, 'z'));
    const program_run r = run({"report.txt", "copy.txt"});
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

// Only "-" itself means a standard stream; any other argument that begins
// with a dash is an option, and after "--" a path like any other.
TEST_F(CommandLine, PathsBeginningWithADashFollowTwoDashes) {
    write_file(folder / "-report.txt", report);
    // Standard input is empty: read by mistake, it would give an empty copy.
    const program_run r = run({"--", "-report.txt", "-copy.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(folder / "-copy.txt"), as_written(filtered_report));
    const program_run without = run({"-report.txt", "-copy2.txt"});
    EXPECT_EQ(without.status, 2);
    EXPECT_EQ(without.err, as_written(usage_error("unknown option '-report.txt'")));
    EXPECT_FALSE(fs::exists(folder / "-copy2.txt"));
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

// The version line that --version prints.
const std::string version_line = "report-filter " REPORT_FILTER_VERSION "\n"
                                 "License MIT: <https://opensource.org/licenses/MIT>.\n";

// The folder holds report.txt alone, as before the run: nothing was opened
// for writing.
void expect_nothing_written(const std::map<std::string, std::string>& entries) {
    EXPECT_EQ(entries, (std::map<std::string, std::string>{{"report.txt", report}}));
}

// --help, -h (and on Windows /?) and --version, wherever they stand before
// "--": the usage or the version on standard output, status 0, and no file
// opened, the other arguments paths or not.
TEST_F(CommandLine, HelpAndVersionAnywherePrintAndOpenNothing) {
    struct { std::vector<std::string> arguments; const std::string& out; } cases[] = {
        {{"--help"}, usage_text},
        {{"-h"}, usage_text},
        {{"report.txt", "--help"}, usage_text},
        {{"report.txt", "copy.txt", "--help"}, usage_text},
        {{"report.txt", "-h", "copy.txt"}, usage_text},
        {{"--beside", "report.txt", "-h"}, usage_text},
        {{"-vh", "report.txt"}, usage_text},
        {{"--version"}, version_line},
        {{"report.txt", "copy.txt", "--version"}, version_line},
        {{"--beside", "--version", "report.txt"}, version_line},
    };
    for (const auto& c : cases) {
        const std::string name = c.arguments.back() + " among " + std::to_string(c.arguments.size());
        const program_run r = run(c.arguments);
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.err, "") << name;
        EXPECT_EQ(r.out, as_written(c.out)) << name;
        expect_nothing_written(entries());
    }
    // After "--" an option is a path: one path, filtered to standard output.
    const program_run after = run({"--", "--help"});
    EXPECT_EQ(after.status, 1);
    EXPECT_EQ(after.out, "");
    EXPECT_EQ(after.err, as_written("--help: No such file or directory\n"));
}

// "/?" asks a Windows console program for its usage, anywhere before "--";
// elsewhere it is a path like any other.
TEST_F(CommandLine, SlashQuestionMarkAsksForTheUsageOnWindowsOnly) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/?"}, std::vector<std::string>{"report.txt", "/?", "copy.txt"}}) {
        const program_run r = run(arguments);
        if (on_windows) {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, as_written(usage_text));
            EXPECT_EQ(r.err, "");
        } else {
            // One path: "/?" filtered to standard output; three: too many.
            EXPECT_EQ(r.status, arguments.size() == 1 ? 1 : 2);
            EXPECT_EQ(r.out, "");
        }
        expect_nothing_written(entries());
    }
    if (!on_windows) {
        EXPECT_EQ(run({"/?"}).err, "/?: No such file or directory\n");
    }
}

// An option that is none, long or short, wherever it stands: a usage error
// that names it, status 2, before any file is opened; beside --help too,
// whose usage follows the name.
TEST_F(CommandLine, UnknownOptionsAreNamedAndNothingIsOpened) {
    struct { std::vector<std::string> arguments; std::string named; } cases[] = {
        {{"--bogus", "report.txt", "copy.txt"}, "--bogus"},
        {{"report.txt", "copy.txt", "-x"}, "-x"},
        {{"-fx", "--beside", "report.txt"}, "-fx"},
        {{"--force=yes", "--beside", "report.txt"}, "--force=yes"},
        {{"--helpful"}, "--helpful"},
        {{"--versions"}, "--versions"},
        {{"-hx"}, "-hx"},
        {{"--bogus", "--help"}, "--bogus"},
        {{"report.txt", "copy.txt", "--Beside", "--other"}, "--Beside"},
        {{"---"}, "---"},
    };
    for (const auto& c : cases) {
        const program_run r = run(c.arguments);
        EXPECT_EQ(r.status, 2) << c.named;
        EXPECT_EQ(r.out, "") << c.named;
        EXPECT_EQ(r.err, as_written(usage_error("unknown option '" + c.named + "'"))) << c.named;
        expect_nothing_written(entries());
    }
}

// Three paths or more are almost always a wildcard that matched several
// reports: taken as INPUT and OUTPUT, the second report would be lost.
TEST_F(CommandLine, MoreThanTwoPathsAreAUsageErrorThatPointsToBeside) {
    make({{"r1.txt", report}, {"r2.txt", report_two}, {"r3.txt", earlier_result}});
    const auto before = entries();
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"r1.txt", "r2.txt", "r3.txt"},
          std::vector<std::string>{"-v", "r1.txt", "r2.txt", "--", "r3.txt", "r4.txt"}}) {
        const program_run r = run(arguments);
        const std::string count = std::to_string(arguments.size() - (arguments.size() == 3 ? 0 : 2));
        EXPECT_EQ(r.status, 2) << count;
        EXPECT_EQ(r.out, "") << count;
        EXPECT_EQ(r.err, as_written(usage_error(
                             count + " paths given, where INPUT and OUTPUT are at most two; to "
                                     "filter each REPORT into a copy beside it, use --beside")))
            << count;
        EXPECT_EQ(entries(), before) << count;
    }
}

// INPUT alone: its copy on standard output, and no file written.
TEST_F(CommandLine, OnePathIsFilteredToStandardOutput) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"report.txt"}, std::vector<std::string>{"report.txt", "-v"},
          std::vector<std::string>{"--", "report.txt"}}) {
        const program_run r = run(arguments);
        EXPECT_EQ(r.status, 0) << arguments.size();
        EXPECT_EQ(r.err, "") << arguments.size();
        EXPECT_EQ(r.out, as_written(filtered_report)) << arguments.size();
        expect_nothing_written(entries());
    }
}

// No path: standard input filtered to standard output when it is a file
// (a pipe: live_test); when it is a device (/dev/null, NUL) nobody is to
// send a report, and the usage says what is missing.
TEST_F(CommandLine, WithoutPathsStandardInputIsFilteredWhenItIsAFile) {
    const program_run from_file = run({}, folder / "report.txt");
    EXPECT_EQ(from_file.status, 0);
    EXPECT_EQ(from_file.err, "");
    EXPECT_EQ(from_file.out, as_written(filtered_report));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"-v"},
          std::vector<std::string>{"--"}}) {
        const program_run from_device = run(arguments);
        EXPECT_EQ(from_device.status, 2) << arguments.size();
        EXPECT_EQ(from_device.out, "") << arguments.size();
        EXPECT_EQ(from_device.err,
                  as_written(usage_error("no INPUT given, and standard input is no pipe or file")))
            << arguments.size();
    }
}

// -v names each output file written, as the desktop does, with how much of
// its report it holds; the copy on standard output goes unnamed.
TEST_F(CommandLine, VerboseNamesTheOutputFile) {
    const std::string copy = as_written(filtered_report);
    const std::string line = "copy.txt: written, " + std::to_string(copy.size()) +
                             " bytes from the report's " + std::to_string(report.size()) + " (" +
                             std::to_string(copy.size() * 100 / report.size()) + "%)\n";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-v", "report.txt", "copy.txt"},
          std::vector<std::string>{"report.txt", "--verbose", "copy.txt"}}) {
        const program_run r = run(arguments);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, as_written(line));
        EXPECT_EQ(read_file(folder / "copy.txt"), copy);
    }
    const program_run quiet = run({"report.txt", "copy.txt"});
    EXPECT_EQ(quiet.err, "");
    const program_run to_standard_output = run({"-v", "report.txt", "-"});
    EXPECT_EQ(to_standard_output.err, "");
    EXPECT_EQ(to_standard_output.out, copy);
}

}  // namespace
