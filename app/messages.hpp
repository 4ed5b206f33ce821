// The one form of every failure the program reports: the line
// "PATH: TEXT" on standard error, or just "TEXT" when the path is empty,
// the path shown as shown_names.hpp says, so that a message stays one line
// and shows no byte that the terminal would act on; a mistake on the
// command line begins with the program's name.
#pragma once

#include <string>
#include <string_view>

#include "platform.hpp"

// Returns `path`, in the system's own characters, as a message shows it
// (shown_names.hpp), in UTF-8.
std::string path_for_report(path_view path);

// Writes the one-line report "PATH: TEXT" to standard error.
void report(path_view path, std::string_view text);

// Writes the report for an errno value, or one of the program's own
// (system_errors.hpp).
void report_error(path_view path, int error);

// Writes "report-filter: TEXT" and then the usage text to standard error.
void report_usage_error(std::string_view text);
