// The few things the program does differently on each operating system: the
// characters of its arguments, opening a file by name, telling files apart,
// reading what has arrived, writing a copy whole and moving it over its
// name, a Windows wildcard's files and the standard descriptors: files and
// streams.  Console output, the facts of a start and keys have headers of
// their own (console.hpp, start_facts.hpp, keys.hpp).  Each system has one
// source file implementing this header: platform_posix.cpp or
// platform_windows.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "file_identity.hpp"
#include "line_ends.hpp"
#include "report_streams.hpp"

#ifdef _WIN32
// Windows passes the arguments in UTF-16 (wmain), so that every file name
// arrives intact, not only those the ANSI code page can spell.
using path_char = wchar_t;
#else
using path_char = char;
#endif
using path_view = std::basic_string_view<path_char>;
using path_string = std::basic_string<path_char>;

// Whether the system's file names differ in case only as typed (Windows).
#ifdef _WIN32
inline constexpr bool names_ignore_case = true;
#else
inline constexpr bool names_ignore_case = false;
#endif

// Whether the system takes a file's name otherwise than it is typed: Windows
// drops trailing dots and spaces and expands short (8.3) names, so that
// "run42.txt." and "RUN42~1.TXT" may name run42.txt.
#ifdef _WIN32
inline constexpr bool names_are_normalised = true;
#else
inline constexpr bool names_are_normalised = false;
#endif

// What the program needs to know about an open file or a named one.
struct file_facts {
    bool known = false;      // the file could be examined at all
    bool regular = false;    // an ordinary disk file, not a device or pipe
    bool directory = false;
    file_identity identity;  // file_identity.hpp
};

// Opens the file at `path` as a text stream with the fopen mode "r" or "w".
// Returns the stream, or null with errno telling why.
std::FILE* open_path(const path_char* path, const char* mode);

// Creates the file at `path`, which must not exist yet, and opens it for
// writing as a stream in binary mode; no other program's file of that name
// is ever opened.  Returns the stream, or null with errno telling why
// (EEXIST when a file of that name exists).
std::FILE* create_new_file(const path_char* path);

// Has the system write what `stream` holds to the disk, so that a copy that
// takes an earlier one's name is whole there even if the machine stops.
// Returns 0 or the errno of the failure (a full disk may show only here).
int settle_on_disk(std::FILE* stream);

// Closes `stream`, a file opened for writing.  Returns 0 or the errno of a
// failed close, named from the system's own code.
int close_file(std::FILE* stream);

// Gives the closed file `written` the name `copy`, in one step, in place
// of an existing file of that name (rename; MoveFileExW on Windows, its
// move written through to the disk before it returns).  Returns 0 or the
// errno of the failure, when both files are as they were.
int move_over(const path_char* written, const path_char* copy);

// Removes the file at `path`, a new file that is not to be kept.
void remove_file(const path_char* path);

// Returns a number for this run of the program, which no other run on the
// machine has while it runs: the process's.
unsigned long run_number();

// Adds to `found` the paths that `path` names: on Windows, where programs
// expand their own wildcards, a file's name holding * or ? names the files
// (not the folders) of its folder that it matches, in the order of their
// names, and other paths name themselves; elsewhere the shell has expanded
// them, and every path names itself.  Returns 0, or ENOENT when a pattern
// matches no file.
int add_paths_named(const path_char* path, std::vector<path_string>& found);

// Returns the facts about the file behind an open stream.
file_facts facts_of_stream(std::FILE* stream);

// Returns the facts about the file at `path`, following links, without
// creating, emptying or otherwise changing it.
file_facts facts_of_path(const path_char* path);

// Returns `path` as the system normalises it, whether or not a file has
// that name: absolute, and on Windows as GetFullPathNameW and
// GetLongPathNameW give it; elsewhere lexically ("." and repeated slashes
// dropped, "x/.." folded).  Two paths with one normalised name name one
// file (on Windows, in any case).  Returns `path` itself when the system
// cannot say.
path_string normalised_path(const path_char* path);

// Whether `stream` is a pipe, a socket or a disk file: what a report can
// come through, as a terminal, a console, NUL or /dev/null cannot.
bool is_pipe_or_file(std::FILE* stream);

// Makes sure descriptors 0, 1 and 2 are open, so that a file opened later
// never takes the place of a closed standard stream.  The stand-ins refuse
// the stream's own direction, so that using a closed standard input or
// output fails and is reported.
void reserve_standard_streams();

// Puts the two report streams into the modes in which the filter applies
// the system's text-stream rules itself, and returns those rules for its
// options.  On Windows both streams become binary, but for an input that is
// a character device (a console, NUL, a COM port), which keeps the C
// runtime's text mode, and the filter applies Windows' rules
// (line_ends.hpp); elsewhere there are no such rules.
text_rules prepare_streams(std::FILE* input, std::FILE* output);

// Reads at most `size` bytes from the descriptor under `stream`, returning
// as soon as some have arrived, as the system's own read does, rather than
// waiting for the whole request as the C library's stream reads do.  A
// stream left in text mode keeps the system's translation.  A Windows
// character device is asked for at most console_piece_bytes at a time
// (console_pieces.hpp).
read_result read_descriptor(std::FILE* stream, char* buffer, std::size_t size);

// Writes all of `bytes` to the descriptor under `stream`, with as few
// system writes as the system allows, past the C library's buffer, and
// retries a write that a signal interrupted or that took only part of the
// bytes.  Returns 0 or the errno of the failed write, taken from the
// system's own code at the failure: EPIPE for a pipe whose reader has gone,
// on every system.
int write_descriptor(std::FILE* stream, std::string_view bytes);

// Whether the descriptor under `stream` is open only in the direction
// opposite to the one needed (read-only when it is to be written, write-only
// when it is to be read), as the stand-in for a closed standard stream is.
// Where closed standard streams get no stand-in (Windows), also whether it
// has nothing behind it at all.  False where the system cannot tell.
bool open_the_wrong_way(std::FILE* stream, bool to_be_written);

// Whether `argument` is the system's own way of asking a console program for
// its usage, besides --help and -h: "/?" on Windows.  Elsewhere there is none,
// and "/?" is an ordinary path.
bool is_system_help_switch(const path_char* argument);
