// The section filter: copies a survey report, keeping its opening text and
// its profile-format sections and leaving out the bodies of the
// sounding-format and apparent-resistivity sections.
//
// The rules, applied to whole lines in order:
//  - A line holding "COMPONENTS IN SOUNDING FORMAT" is written if copying,
//    and the line after it is written unexamined; copying then stops.
//  - A line holding "COMPONENTS IN PROFILE FORMAT" is written (once), and
//    copying starts again.
//  - A line holding "APPARENT RESISTIVITIES" is written if copying; copying
//    then stops.
//  - Any other line is written while copying and skipped otherwise.
// A heading may stand anywhere in its line, with exact case and spacing; when
// one line holds several, the first of the list above wins.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>

// Which stream, if any, failed during a pass.
enum class stream_failure { none, reading, writing };

struct filter_outcome {
    stream_failure failure = stream_failure::none;
    int error = 0;  // errno of the failed read or write
};

// What one read of the report delivered.
struct read_result {
    std::size_t size = 0;  // bytes delivered; 0 with no error: the input has ended
    int error = 0;         // errno of a failed read; EINTR means "try again"
};

// Where the report comes from.  `read` puts at most `size` bytes of the
// report into `buffer`.  Like a system read, it may deliver fewer than asked,
// as soon as some have arrived, so a report can be filtered while it is
// still being written.
struct report_source {
    std::function<read_result(char* buffer, std::size_t size)> read;
    // Whether a read may have to wait for input that has not been written
    // yet (a pipe, a terminal, a socket) rather than only for a disk.  From
    // such a source, the lines kept so far are flushed to the output before
    // every read, so that nothing kept is held back while the filter waits.
    bool may_wait = true;
};

// Reads are this large unless a caller asks otherwise; the buffer grows past
// it only to hold a single line that is longer.  Chosen by measurement: see
// bench/README.md.
inline constexpr std::size_t default_block_size = 256 * 1024;

// How the copy's line ends are written: as they were read, or in CR LF, a CR
// put before every line-feed that has none, when the program does the work
// of Windows' text streams itself (line_ends.hpp).
enum class line_ends { as_read, crlf };

// Filters the report from `input` to `output` in one pass, reading blocks of
// up to `block_size` bytes (at least one).  Every complete line is decided as
// soon as a read has delivered it; an unfinished line waits for the rest of
// itself, or for the end of the input.  A read interrupted by a signal is
// retried.  Neither opens nor closes the output.  In CR LF, the kept lines go
// through a buffer twice the block's size.  Returns which stream failed, if
// one did; the pass stops there, having written what the lines before the
// failure kept.  A line too long for the memory at hand fails as a read,
// with ENOMEM.
filter_outcome filter_report(const report_source& input, std::FILE* output,
                             std::size_t block_size = default_block_size,
                             line_ends output_line_ends = line_ends::as_read);
