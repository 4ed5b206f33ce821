// A file's name as a message shows it: on one line, with no byte that a
// terminal would act on.  A name of printable characters is shown as it is,
// spaces and quotes too, so that ordinary names read as they always have.
// A name that holds a control character (C0, DEL or C1), or bytes that are
// no text in the system's encoding (bytes that are not UTF-8 where names are
// bytes, a lone surrogate where they are UTF-16), is shown quoted as a
// POSIX shell reads it back, as coreutils' shell-escape quoting does: the
// printable runs in single quotes, each single quote as '\'', and each run
// of the others as $'...' with the shell's escapes (\n, \t, ... and \ooo in
// octal for a byte; \uXXXX, which no shell turns back into the same
// name, for a lone surrogate).  So "x<LF>y.txt" is shown as 'x'$'\n''y.txt'.
// Plain functions of the name, so that they are tested on every system.
#pragma once

#include <string>
#include <string_view>

// Returns the name `bytes` (UTF-8, or whatever bytes the system allowed),
// as a message shows it.
std::string shown_name(std::string_view bytes);

// Returns the name `units` (UTF-16, as Windows names files), in UTF-8, as a
// message shows it.
std::string shown_name(std::u16string_view units);

// Returns the UTF-16 text `units` in UTF-8, with U+FFFD for a lone
// surrogate, which no UTF-8 can hold: for names that the system reports
// (a process's image) rather than names of the user's files.
std::string utf8_of(std::u16string_view units);
