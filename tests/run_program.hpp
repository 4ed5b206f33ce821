// Runs the built report-filter as a separate process, the way a user or a
// script does, and collects what it printed and its exit status.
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

// Runs the program with `arguments`, standard input read from `input` (an
// empty path means an empty input), in the working directory `folder`.
program_run run_program(const std::vector<std::string>& arguments,
                        const std::filesystem::path& folder,
                        const std::filesystem::path& input = {},
                        output_sink sink = output_sink::file);
