// The command line's options: one table, from which both the parser and
// the usage text come, so that an option is added in one place.
//
// Options are recognised anywhere before "--", long (--force) and short
// (-f, several letters in one argument: -fv); "--" ends them, and "-"
// alone is a path (standard input or output).  On Windows "/?" asks for
// the usage too, as it does of the system's own programs.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform.hpp"

// What the command line says: the options given, the paths in their
// order, and the first argument that looked like an option but is none.
struct command_line {
    bool beside = false;
    bool force = false;
    bool verbose = false;
    bool help = false;
    bool version = false;
    std::vector<path_string> paths;
    std::string unknown_option;  // as an error report shows it; "" when none
};

// One option: its names and its line in the usage text, and what it sets.
struct option_row {
    std::string_view long_name;  // without its "--"
    char short_name;             // 0: none
    bool command_line::*sets;
    std::string_view help;
};

inline constexpr option_row option_table[] = {
    {"beside", 0, &command_line::beside, "write each REPORT's copy beside it, as NAME.filtered.EXT"},
    {"force", 'f', &command_line::force, "with --beside, replace an existing copy"},
    {"verbose", 'v', &command_line::verbose,
     "name each copy written and how much of its report it holds"},
    {"help", 'h', &command_line::help, "print this text and exit"},
    {"version", 0, &command_line::version, "print the version and exit"},
};

// The version line that --version prints.
extern const char* const version_text;

// The usage text that --help prints, made from option_table.
const std::string& usage_text();

// Reads `arguments`, the arguments after the program's name.
command_line parse_command_line(std::span<path_char* const> arguments);

// Whether a command-line argument is exactly `word` (plain ASCII).
bool argument_is(const path_char* argument, std::string_view word);

// Whether `argument` alone asks for the usage or the version: --help, -h,
// --version, and on Windows /?.
bool is_help_or_version(const path_char* argument);
