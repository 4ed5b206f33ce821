// The program's exit statuses.
#pragma once

inline constexpr int exit_success = 0;
// A file could not be opened, read, written or closed, input and output are
// the same file, or an existing copy was not to be replaced.
inline constexpr int exit_failure = 1;
// The command line asks for nothing the program does.
inline constexpr int exit_usage = 2;
