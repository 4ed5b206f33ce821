// Writing to a Windows console, which shows text rather than storing bytes:
// the kept lines of a report on standard output, and every message on
// standard error.  Elsewhere there is no such console: the bytes are
// written as they are.  Each system has one source file implementing this
// header: console_posix.cpp or console_windows.cpp.
#pragma once

#include <cstdio>
#include <string_view>

#include "text_encoding.hpp"

// Whether `stream` is a Windows console, which shows text rather than
// storing bytes; asked once, not at every write, as the question costs a
// call to the system.  Never elsewhere.
bool is_windows_console(std::FILE* stream);

// Shows kept lines of a report in `encoding` on the Windows console under
// `stream`, in pieces that every console takes (console_pieces.hpp):
// 8-bit lines as the bytes they are, UTF-16 ones as text.  Returns 0 or the
// errno of the failed write.  Elsewhere there is no such console, and the
// bytes are written as they are.
//
// A UTF-16 line comes in several writes when it is long, and a write may end
// inside a character: its last odd byte, or the first half of a surrogate
// pair, is held until the next write completes it, so that no character is
// cut between two of the console's writes.
int show_on_console(std::FILE* stream, std::string_view bytes, text_encoding encoding);

// Shows what show_on_console still holds at the end of the copy, a byte or
// half a pair that nothing completed, as U+FFFD.  Returns 0 or the errno of
// the failed write.
int finish_on_console(std::FILE* stream);

// Writes finished text (whole lines, or a question ending where the answer
// is typed) to standard error; a Windows console is written in pieces that
// every console takes (console_pieces.hpp).
void write_to_standard_error(std::string_view text);
