// The command line: the built program run on temporary files, checking its
// exit status, the exact text on standard error and what became of both files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "run_program.hpp"

namespace fs = std::filesystem;

namespace {

const std::string report =
    "opening\nCOMPONENTS IN SOUNDING FORMAT\nunits\nsounding row\n"
    "COMPONENTS IN PROFILE FORMAT\nprofile row\nAPPARENT RESISTIVITIES\nresistivity row\n";
const std::string filtered_report =
    "opening\nCOMPONENTS IN SOUNDING FORMAT\nunits\n"
    "COMPONENTS IN PROFILE FORMAT\nprofile row\nAPPARENT RESISTIVITIES\n";
const std::string usage_first_line = "usage: report-filter INPUT OUTPUT\n";

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Each test works in a folder of its own holding "report.txt".
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        folder = fs::temp_directory_path() /
                 ("report-filter-cli-" + std::to_string(seed()) + std::to_string(seed()));
        fs::create_directories(folder);
        write_file(folder / "report.txt", report);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    program_run run(const std::vector<std::string>& arguments, const fs::path& input = {}) {
        return run_program(arguments, folder, input);
    }
    fs::path folder;
};

TEST_F(CommandLine, ASuccessfulRunPrintsNothing) {
    const program_run r = run({"report.txt", "copy.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(folder / "copy.txt"), filtered_report);
}

TEST_F(CommandLine, FiltersTheSampleReport) {
    const fs::path examples = REPORT_FILTER_EXAMPLES;
    const program_run r = run({(examples / "survey-report.txt").string(), "copy.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(folder / "copy.txt"), read_file(examples / "survey-report.filtered.txt"));
}

TEST_F(CommandLine, ReplacesAnExistingOutputAndIgnoresExtraArguments) {
    write_file(folder / "copy.txt", std::string(10000, 'z'));
    const program_run r = run({"report.txt", "copy.txt", "extra", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(folder / "copy.txt"), filtered_report);
}

TEST_F(CommandLine, DashMeansStandardInputAndOutput) {
    const program_run r = run({"-", "-"}, folder / "report.txt");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, filtered_report);
    EXPECT_EQ(r.err, "");
}

TEST_F(CommandLine, AFileNamedDashIsReachedThroughItsPath) {
    write_file(folder / "-", report);
    const program_run r = run({"./-", "copy.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(folder / "copy.txt"), filtered_report);
}

// A failed open: status 1, the exact report, and the output left as it was.
struct open_failure {
    const char* name;
    std::vector<std::string> arguments;
    std::string report_line;
};

TEST_F(CommandLine, FailedOpensAreReportedAndLeaveTheOutputAlone) {
    fs::create_directories(folder / "a folder");
    const std::vector<open_failure> failures = {
        {"missing input", {"missing.txt", "copy.txt"}, "missing.txt: No such file or directory\n"},
        {"input a folder", {"a folder", "copy.txt"}, "a folder: Is a directory\n"},
        {"empty input path", {"", "copy.txt"}, "Invalid argument\n"},
        {"both missing: only the input is reported", {"missing.txt", "no/such/dir/out"},
         "missing.txt: No such file or directory\n"},
    };
    for (const open_failure& f : failures) {
        write_file(folder / "copy.txt", "earlier result\n");
        const program_run r = run(f.arguments);
        EXPECT_EQ(r.status, 1) << f.name;
        EXPECT_EQ(r.err, f.report_line) << f.name;
        EXPECT_EQ(r.out, "") << f.name;
        EXPECT_EQ(read_file(folder / "copy.txt"), "earlier result\n") << f.name;
        EXPECT_EQ(read_file(folder / "report.txt"), report) << f.name;
    }
}

TEST_F(CommandLine, OutputsThatCannotBeOpenedAreReported) {
    fs::create_directories(folder / "a folder");
    const std::vector<open_failure> failures = {
        {"empty output path", {"report.txt", ""}, "Invalid argument\n"},
        {"output in a missing folder", {"report.txt", "no/such/dir/out"},
         "no/such/dir/out: No such file or directory\n"},
        {"output a folder", {"report.txt", "a folder"}, "a folder: Is a directory\n"},
    };
    for (const open_failure& f : failures) {
        const program_run r = run(f.arguments);
        EXPECT_EQ(r.status, 1) << f.name;
        EXPECT_EQ(r.err, f.report_line) << f.name;
        EXPECT_EQ(read_file(folder / "report.txt"), report) << f.name;
    }
}

TEST_F(CommandLine, RefusesToWriteOverItsInput) {
    fs::create_symlink("report.txt", folder / "link.txt");
    fs::create_hard_link(folder / "report.txt", folder / "hard.txt");
    for (const std::string output : {"report.txt", "./report.txt", "link.txt", "hard.txt"}) {
        const program_run r = run({"report.txt", output});
        EXPECT_EQ(r.status, 1) << output;
        EXPECT_EQ(r.err, output + ": input and output are the same file\n");
        EXPECT_EQ(read_file(folder / "report.txt"), report) << output;
    }
    // Standard input redirected from the output file is the same file too.
    const program_run r = run({"-", "report.txt"}, folder / "report.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "report.txt: input and output are the same file\n");
    EXPECT_EQ(read_file(folder / "report.txt"), report);
}

TEST_F(CommandLine, UsageErrorsHelpAndVersion) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"report.txt"}}) {
        const program_run r = run(arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, usage_first_line.size()), usage_first_line);
    }
    for (const std::string help : {"--help", "-h"}) {
        const program_run r = run({help});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.substr(0, usage_first_line.size()), usage_first_line);
    }
    const program_run r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "report-filter " REPORT_FILTER_VERSION "\n");
}

}  // namespace
