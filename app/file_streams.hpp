// The streams of a run: opening the input report and the output, checking
// them before anything is written, the filter's views of them, and a
// checked close.  "-" names a standard stream.
#pragma once

#include <cstdio>
#include <memory>
#include <string_view>

#include "messages.hpp"
#include "platform.hpp"

// Closes a file stream when it goes out of scope; leaves the standard
// streams to the process.  The input is closed by it on every run; the
// output only on a failing path, since a run that gets as far as the filter
// closes its output with close_output, which checks the close.
struct stream_closer {
    void operator()(std::FILE* stream) const;
};
using stream_ptr = std::unique_ptr<std::FILE, stream_closer>;

// What an open yields: the stream, or the errno that made it fail.
struct opened_stream {
    stream_ptr stream;
    int error = 0;
};

// Whether `path` names a standard stream: "-".
bool names_a_standard_stream(const path_char* path);

// Opens the input report: "-" is standard input.
opened_stream open_input(const path_char* path);

// Returns the filter's view of the open input: reads that deliver what has
// arrived.
report_source source_of(std::FILE* input);

// Returns the filter's view of the open output: writes that go straight to
// the file, pipe or terminal, each whole; a Windows console is written in
// pieces that every console takes.
report_sink sink_of(std::FILE* output);

// Returns the errno that makes an open input unusable (a directory, or a
// descriptor not open for reading), or 0; `facts` are the input's.
int check_input(std::FILE* input, const file_facts& facts);

// Returns the facts of the output: of standard output for "-", else of the
// file at `path`, which is not created or changed.
file_facts facts_of_output(const path_char* path);

// Whether the input and the output (their facts) are the very same file,
// through any name or link; devices and pipes may serve as both ends.
bool is_same_file(const file_facts& input, const file_facts& output);

// Creates or empties the output file: "-" is standard output, refused
// with EBADF when it is not open for writing.
opened_stream open_output(const path_char* path);

// Closes the output.  Returns 0 or the errno of the failed close.
int close_output(stream_ptr output);
