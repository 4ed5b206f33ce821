// The line-end rules of Windows' text streams, applied by the program itself
// to streams opened in binary mode.  The C runtime applies them too, but
// writes the copy a kilobyte or so at a time; done here, a block's kept lines
// go out in one or two large writes.  The rules:
//  - Reading: CR LF arrives as a line-feed; a CR not followed by LF arrives
//    unchanged, the input's last byte included; a 0x1A byte ends the input
//    at that point, and every later read reports the end.
//  - Writing: every line-feed goes out as CR LF.
// Read and then written, a CR LF comes out as it went in, and a line-feed
// without a CR before it gains one.  No heading holds a CR, so whether a
// line ends in CR LF or in LF alone decides nothing in the filter.  The
// program therefore leaves CR LF pairs as they are and does only this:
//  - reading stops at the first 0x1A (text_stream_source);
//  - writing puts a CR before every line-feed that has none
//    (expand_line_ends).
// The copy is byte for byte what the rules give, and a CR at the end of one
// read waits for the next only as part of the unfinished line it is in.
// Plain code over the filter's reading interface, with no system calls, so
// that it is built and tested on every system.
#pragma once

#include <cstddef>
#include <string_view>

#include "processor.hpp"
#include "report_source.hpp"

// Returns a source that delivers what `raw` delivers up to its first 0x1A
// byte; from there, or from the end of `raw`, on, every read reports the
// end without reading `raw` again.
report_source text_stream_source(report_source raw);

// How much of the text one call of expand_line_ends took, and how many bytes
// it put out.
struct expansion {
    std::size_t taken = 0;
    std::size_t put = 0;
};

// Copies the start of `text` to out[0, room) with a CR put before every
// line-feed that does not follow a CR, as much of it as fits; a line-feed
// goes out whole with its CR or not at all.  `after_cr`: the byte before
// `text` was a CR.  Returns how much of `text` was taken and how many bytes
// were put out.  Room for 2 * text.size() bytes always takes all of it.
expansion expand_line_ends(std::string_view text, bool after_cr, char* out, std::size_t room);

// The line-end work's two scans over the bytes, the one for 0x1A and the
// expansion's, come in each vector version (processor.hpp).
// text_stream_source and expand_line_ends use the best one that the
// processor runs; the tests and the benchmark name each in turn.

// Returns the first 0x1A byte in [begin, end), or end, found by `version`,
// which must be available.  Reads no byte outside [begin, end).
const char* find_end_of_file_byte_with(vector_version version, const char* begin,
                                       const char* end);

// expand_line_ends done by `version`, which must be available.  Reads no
// byte outside `text` and writes none outside out[0, room).
expansion expand_line_ends_with(vector_version version, std::string_view text, bool after_cr,
                                char* out, std::size_t room);
