// The plan of a run: what the command line, or a start at the desktop,
// asks the program to do, made before any file is opened.  A plan either
// prints something (the usage, the version, a usage error) or is a list
// of jobs, each an input, an output and how the output is written;
// run_plan.hpp carries it out.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "options.hpp"
#include "platform.hpp"

// How a job writes its output.
enum class writing {
    in_place,               // emptied and written as it goes (INPUT OUTPUT, "-")
    whole_may_replace,      // whole or not at all, over an existing file (--force)
    whole_may_not_replace,  // whole or not at all, an existing file kept (--beside)
    whole_asks_first,       // whole or not at all, a person asked before a file is replaced
};

// One input filtered into one output.
struct job {
    path_string input;   // "-": standard input
    path_string output;  // "-": standard output
    writing how = writing::in_place;
    // Not empty: the job cannot be done, and this is reported against the
    // input instead (a wildcard that matched no file, standard input given
    // to --beside).
    std::string failure;
};

// What a run does.
enum class plan_kind {
    jobs,           // the jobs
    help,           // the usage on standard output
    version,        // the version on standard output
    usage_error,    // the usage error and the usage on standard error
    desktop_usage,  // the usage and the desktop's advice on standard error
};

struct plan {
    plan_kind kind = plan_kind::jobs;
    std::string usage_error;  // for plan_kind::usage_error: what is wrong
    std::vector<job> jobs;
    bool tell_written = false;  // one line for each output file written
};

// What a refused replacement of an existing output is reported as.
inline constexpr const char* kept_without_force = "exists already, not replaced without --force";
inline constexpr const char* kept_at_the_desktop = "not replaced";

// Returns the plan of a run from the command line `line`; where no path is
// given, a report comes from standard input when `input_holds_a_report`
// says so (a pipe or a file), asked only then.
plan plan_of_command_line(const command_line& line, bool (*input_holds_a_report)());

// Returns the plan of a start at the desktop with `paths` (the arguments
// after the program's name, every one of them a path): the usage, --help
// and --version as on a command line, the desktop's work as
// work_at_the_desktop (desktop.hpp) says.
plan plan_at_the_desktop(std::span<path_char* const> paths);
