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
    "usage: report-filter INPUT OUTPUT\n"
    "       report-filter --beside [--force] REPORT...\n"
    + std::string(on_windows ? "       report-filter --help | -h | /? | --version\n"
                             : "       report-filter --help | -h | --version\n") +
    "Copies the survey report INPUT to OUTPUT, keeping the opening text and the\n"
    "profile-format sections and leaving out the bodies of the sounding-format\n"
    "and apparent-resistivity sections.  A path of - means standard input\n"
    "(INPUT) or standard output (OUTPUT).  With --beside, each REPORT is copied\n"
    "to NAME.filtered.EXT beside it, whole or not at all; an existing copy is\n"
    "replaced only with --force (-f).\n";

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
