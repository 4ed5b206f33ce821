// One run of the filter from one file to another, as the command line and
// the desktop both make it, and the command line's own ways: the usage,
// --help, --version.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "platform.hpp"

inline constexpr int exit_success = 0;
// A file could not be opened, read, written or closed, input and output are
// the same file, or a person asked before a file was replaced said no.
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

// The usage message; on Windows it names /? too.
extern const char* const usage_text;

// How many bytes a run read from its input and wrote to its output.
struct run_figures {
    std::uint64_t read = 0;
    std::uint64_t written = 0;
};

// Asked, once the input is found usable, whether an output that exists may
// be replaced; null: always.
using replace_check = std::function<bool(const path_char* input, const path_char* output)>;

// Filters the report at input_path ("-": standard input) to output_path
// ("-": standard output), reporting any failure on standard error, and adds
// what it read and wrote to `figures`.  Returns the exit status.
int filter_file(const path_char* input_path, const path_char* output_path,
                const replace_check& may_replace, run_figures& figures);

// Whether `paths` (the arguments after the program's name) ask for the usage
// or the version.
bool asks_for_help_or_version(std::span<path_char* const> paths);

// Runs the command line: the usage or the version, asked or for missing
// paths, else the first path filtered into the second; paths after the
// second are ignored.  Returns the exit status.
int run_command_line(std::span<path_char* const> paths);
