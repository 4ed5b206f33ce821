// Runs the built report-filter as a separate process, the way a user or a
// script does, and collects what it printed and its exit status.
//
// The program is the one built with the tests, unless the environment
// variable REPORT_FILTER_PROGRAM names another: so the 64-bit Windows tests,
// quick under wine, can run the 32-bit program, whose every start under
// emulation costs a minute.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct program_run {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string out;  // what it wrote on standard output
    std::string err;  // what it wrote on standard error
};

// Where the program's standard output goes.
enum class output_sink {
    file,         // a file, read back into program_run::out
    closed_pipe,  // a pipe whose reader has already gone; SIGPIPE ignored
};

// Runs the program under test with `arguments`, standard input read from `input` (an
// empty path means an empty input), in the working directory `folder`.
program_run run_program(const std::vector<std::string>& arguments,
                        const std::filesystem::path& folder,
                        const std::filesystem::path& input = {},
                        output_sink sink = output_sink::file);
