// One run of the filter from one file to another, as the command line and
// the desktop both make it, a copy beside each of many reports (--beside,
// and the desktop's drop), and the command line's own ways: the usage,
// --help, --version.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform.hpp"

inline constexpr int exit_success = 0;
// A file could not be opened, read, written or closed, input and output are
// the same file, or an existing copy was not to be replaced.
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

// How a run treats its output file.
struct output_rules {
    // Asked before an existing output is replaced; null: it always is.
    replace_check may_replace;
    // What is reported against the output when may_replace says no.
    const char* refusal = "not replaced";
    // Whether the output is written whole or not at all: into a new file
    // beside it, which takes its name only once it is complete and closed,
    // so that on any failure an existing output stays as it was and nothing
    // else is left.  Otherwise the output is emptied and written in place,
    // as a command line's OUTPUT is (a reader may follow it as it grows).
    bool whole = false;
};

// Filters the report at input_path ("-": standard input) to output_path
// ("-": standard output), reporting any failure on standard error, and adds
// what it read and wrote to `figures`.  Returns the exit status.
int filter_file(const path_char* input_path, const path_char* output_path,
                const output_rules& rules, run_figures& figures);

// Told of each copy written by filter_each_beside, with what its run read
// and wrote; null: nothing is said.
using written_notice = std::function<void(const path_char* copy, const run_figures& figures)>;

// Filters each of `paths` into its copy beside it (copies.hpp), each whole
// or not at all, with `may_replace` asked before an existing copy is
// replaced and `refusal` reported when it says no; a report given with its
// own copy is filtered once, from itself.  A failure is reported and the
// others go on.  Returns the exit status: a failure when any report failed.
int filter_each_beside(const std::vector<path_string>& paths, const replace_check& may_replace,
                       const char* refusal, const written_notice& written);

// Whether `paths` (the arguments after the program's name) ask for the usage
// or the version.
bool asks_for_help_or_version(std::span<path_char* const> paths);

// Runs the command line: the usage or the version, asked or for missing
// paths; with --beside (and --force or -f, before the reports), each
// report filtered into its copy beside it; else the first path filtered
// into the second, in place, paths after the second ignored.  Returns the
// exit status.
int run_command_line(std::span<path_char* const> paths);
