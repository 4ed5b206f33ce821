// What the suites that run the built program on its command line share:
// a folder of its own for each test holding "report.txt", a run of the
// program in it, and the folder's entries afterwards.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program_texts.hpp"
#include "run_program.hpp"
#include "test_files.hpp"

// The copy that the program writes of report.txt's text.
inline const std::string filtered_report =
    "opening\nCOMPONENTS IN SOUNDING FORMAT\nunits\n"
    "COMPONENTS IN PROFILE FORMAT\nprofile row\nAPPARENT RESISTIVITIES\n";

// A second report, and what marks a folder among a folder's entries.
inline const std::string report_two =
    "two\nAPPARENT RESISTIVITIES\nleft out\nCOMPONENTS IN PROFILE FORMAT\n";
inline const std::string folder_mark = "/";

// What is said when a folder is opened as a file, on every system.
inline const std::string folder_error = "Is a directory";

// The copy the program writes of `text`.
inline std::string copy_of(const std::string& text) {
    return reference_copy(text, on_windows);
}

// The path named by UTF-8 text, on every system.
inline std::filesystem::path utf8_path(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// Each test works in a folder of its own holding "report.txt".
class CommandLine : public folder_with_report {
protected:
    CommandLine() : folder_with_report("report-filter-cli-") {}
    program_run run(const std::vector<std::string>& arguments,
                    const std::filesystem::path& input = {}) {
        return run_program(arguments, folder, input);
    }
    // Creates each of `files` in the folder: a file's text, or folder_mark.
    void make(const std::map<std::string, std::string>& files) {
        for (const auto& [name, text] : files) {
            if (text == folder_mark)
                std::filesystem::create_directories(folder / name);
            else
                write_file(folder / name, text);
        }
    }
    // Every entry of the folder (and of its folders, as "sub/name"): a
    // file's bytes, or folder_mark.
    std::map<std::string, std::string> entries() {
        std::map<std::string, std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            found[entry.path().lexically_relative(folder).generic_string()] =
                entry.is_directory() ? folder_mark : read_file(entry.path());
        return found;
    }
};
