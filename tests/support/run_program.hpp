// Runs the built report-filter as a separate process, the way a user or a
// script does, and collects what it printed and its exit status.
//
// The program is the one built with the tests, unless the environment
// variable REPORT_FILTER_PROGRAM names another: so the 64-bit Windows tests,
// quick under wine, can run the 32-bit program, whose every start under
// emulation costs a minute.
//
// Linux: run_program_posix.cpp, on the launcher in posix_launch.hpp that the
// fault matrix uses too.  Windows: run_program_windows.cpp.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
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

// A program left running with its standard input and output connected to
// the test, so that the test can write a report piece by piece and watch what
// comes out meanwhile.  Standard error goes to a file.
struct live_program;
struct live_program_ender {
    void operator()(live_program* program) const;  // kills it if it still runs
};
using live_handle = std::unique_ptr<live_program, live_program_ender>;

// What the running program reads from.
enum class live_input {
    pipe,
    terminal,  // a pseudo-terminal in canonical mode, echo off (not on Windows)
    console,   // as terminal, and its standard output is that terminal too,
               // with the output processing off (not on Windows)
};

// Starts the program with `arguments` in the working directory `folder`;
// its standard output is a pipe, or for live_input::console the terminal.
// Returns null when it cannot be started.
live_handle start_live(const std::vector<std::string>& arguments,
                       const std::filesystem::path& folder,
                       live_input input = live_input::pipe);

// Writes `piece` to the program's standard input; false when that fails.
bool write_live(live_program& program, std::string_view piece);

// Appends to `out` what the program writes on standard output within about
// `wait`.  Returns false once its output has ended.
bool read_live(live_program& program, std::string& out, std::chrono::milliseconds wait);

// Ends the program's input (on a terminal, with its end-of-file character),
// collects the rest of its output and waits for it to exit.
program_run finish_live(live_program& program);
