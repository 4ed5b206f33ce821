// What the program tells the user on standard error.  A failure with a
// file is reported in one form: "PATH: TEXT", or just "TEXT" when the path
// is empty; a mistake on the command line begins with the program's name.
#pragma once

#include <string_view>

#include "platform.hpp"

// Writes the one-line report "PATH: TEXT" to standard error.
void report(path_view path, std::string_view text);

// Writes the report for an errno value, or one of the program's own
// (system_errors.hpp).
void report_error(path_view path, int error);

// Writes "report-filter: TEXT" and then the usage text to standard error.
void report_usage_error(std::string_view text);
