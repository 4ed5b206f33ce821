// Opening, checking and closing the report filter's two files.  Their
// failures are reported in the one form of messages.hpp.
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

// Whether a command-line argument is exactly `word` (plain ASCII).
bool argument_is(const path_char* argument, std::string_view word);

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
// descriptor not open for reading), or 0.
int check_input(std::FILE* input);

// Whether the output path (or standard output, for "-") is the very file the
// input reads: same file, through any name or link.
bool is_same_file(std::FILE* input, const path_char* output_path);

// Creates or empties the output file: "-" is standard output, refused
// with EBADF when it is not open for writing.
opened_stream open_output(const path_char* path);

// Closes the output.  Returns 0 or the errno of the failed close.
int close_output(stream_ptr output);
