// Texts that the tests which run the built program share: a small report
// with a section of each kind, an earlier result that an output file holds
// before a run, and the usage message, written here again rather than taken
// from the program, so that a change to it shows; and the folder holding
// the report in which such a test runs the program.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "test_files.hpp"

inline const std::string report =
    "opening\nCOMPONENTS IN SOUNDING FORMAT\nunits\nsounding row\n"
    "COMPONENTS IN PROFILE FORMAT\nprofile row\nAPPARENT RESISTIVITIES\nresistivity row\n";

inline const std::string earlier_result = "earlier result\n";

inline const std::string usage_text =
    "usage: report-filter [OPTION]... [INPUT [OUTPUT]]\n"
    "       report-filter --beside [OPTION]... REPORT...\n"
    "Copies the survey report INPUT to OUTPUT, keeping the opening text and the\n"
    "profile-format sections and leaving out the bodies of the sounding-format\n"
    "and apparent-resistivity sections.  Without OUTPUT the copy goes to standard\n"
    "output; without INPUT either, the report is read from standard input when\n"
    "that is a pipe or a file.  A path of - means standard input (INPUT) or\n"
    "standard output (OUTPUT).  With --beside an existing copy is replaced only\n"
    "with --force.\n"
    "\n"
    "      --beside   write each REPORT's copy beside it, as NAME.filtered.EXT\n"
    "  -f, --force    with --beside, replace an existing copy\n"
    "  -v, --verbose  name each copy written and how much of its report it holds\n"
    + std::string(on_windows ? "  -h, --help     print this text and exit; /? too\n"
                             : "  -h, --help     print this text and exit\n") +
    "      --version  print the version and exit\n"
    "  --             every later argument is a path\n";

// What a usage error writes on standard error: the program's name and what
// is wrong, then the usage.
inline std::string usage_error(const std::string& what) {
    return "report-filter: " + what + "\n" + usage_text;
}

// A test that runs the program in a scratch folder of its own, named after
// `prefix`, holding "report.txt" with `report`; removed afterwards.
class folder_with_report : public ::testing::Test {
protected:
    explicit folder_with_report(const char* prefix) : prefix(prefix) {}
    void SetUp() override {
        folder = make_scratch_folder(prefix);
        write_file(folder / "report.txt", report);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;

private:
    const char* prefix;
};
