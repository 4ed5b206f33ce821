// The few things the program does differently on each operating system: the
// characters of its arguments, opening a file by name, telling files apart,
// reading what has arrived, the standard descriptors and writing to standard
// error.  Each system has one source file implementing this header:
// platform_posix.cpp or platform_windows.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console_start.hpp"
#include "report_streams.hpp"
#include "section_filter.hpp"

#ifdef _WIN32
// Windows passes the arguments in UTF-16 (wmain), so that every file name
// arrives intact, not only those the ANSI code page can spell.
using path_char = wchar_t;
#else
using path_char = char;
#endif
using path_view = std::basic_string_view<path_char>;

// What the program needs to know about an open file or a named one.
struct file_facts {
    bool known = false;      // the file could be examined at all
    bool regular = false;    // an ordinary disk file, not a device or pipe
    bool directory = false;
    std::uintmax_t volume = 0;  // with `index`, identifies the file itself,
    std::uintmax_t index = 0;   // whatever name or link reached it
};

// Opens the file at `path` as a text stream with the fopen mode "r" or "w".
// Returns the stream, or null with errno telling why.
std::FILE* open_path(const path_char* path, const char* mode);

// Returns the facts about the file behind an open stream.
file_facts facts_of_stream(std::FILE* stream);

// Returns the facts about the file at `path`, following links, without
// creating, emptying or otherwise changing it.
file_facts facts_of_path(const path_char* path);

// Makes sure descriptors 0, 1 and 2 are open, so that a file opened later
// never takes the place of a closed standard stream.  The stand-ins refuse
// the stream's own direction, so that using a closed standard input or
// output fails and is reported.
void reserve_standard_streams();

// Puts the two report streams into the modes in which the filter applies
// the system's text-stream rules itself, and returns those rules for its
// options.  On Windows both streams become binary, but for a console input,
// whose typing the C runtime's text mode reads in the console's own way,
// and the filter applies Windows' rules (line_ends.hpp); elsewhere there
// are no such rules.
text_rules prepare_streams(std::FILE* input, std::FILE* output);

// Reads at most `size` bytes from the descriptor under `stream`, returning
// as soon as some have arrived, as the system's own read does, rather than
// waiting for the whole request as the C library's stream reads do.  A
// stream left in text mode keeps the system's translation.
read_result read_descriptor(std::FILE* stream, char* buffer, std::size_t size);

// Writes all of `bytes` to the descriptor under `stream`, with as few
// system writes as the system allows, past the C library's buffer, and
// retries a write that a signal interrupted.  Returns 0 or the errno of the
// failed write.
int write_descriptor(std::FILE* stream, std::string_view bytes);

// Whether `stream` is a Windows console, which shows text rather than
// storing bytes; asked once, not at every write, as the question costs a
// call to the system.  Never elsewhere.
bool is_windows_console(std::FILE* stream);

// Shows kept lines of a report in UTF-16 (in `encoding`'s byte order) as
// text on the Windows console under `stream`.  Returns 0 or the errno of the
// failed write.  Elsewhere there is no such console, and the bytes are
// written as they are.
int show_units_on_console(std::FILE* stream, std::string_view bytes, text_encoding encoding);

// Whether the descriptor under `stream` is open only in the direction
// opposite to the one needed (read-only when it is to be written, write-only
// when it is to be read), as the stand-in for a closed standard stream is.
// Where closed standard streams get no stand-in (Windows), also whether it
// has nothing behind it at all.  False where the system cannot tell.
bool open_the_wrong_way(std::FILE* stream, bool to_be_written);

// Whether a failed write or close, which set errno to `error`, failed
// because the output is a pipe whose reader has gone.
bool reader_has_gone(int error);

// Returns `path` as the bytes an error report shows for it.
std::string path_for_report(path_view path);

// Writes one finished report line (ending in a line-feed) to standard error.
void write_to_standard_error(std::string_view line);

// Whether `argument` is the system's own way of asking a console program for
// its usage, besides --help and -h: "/?" on Windows.  Elsewhere there is none,
// and "/?" is an ordinary path.
bool is_system_help_switch(const path_char* argument);

// What the system tells of the console that the program started in
// (console_start.hpp).  Only Windows opens a console window of its own for a
// program started from its file manager; elsewhere both facts are false.
console_start console_start_facts();

// Waits until a key is pressed on the console that is standard input; keys
// pressed before the call do not count.  Called only where
// console_start_facts said that standard input is a console.
void wait_for_a_key();
