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

#include "report_source.hpp"

// Which stream, if any, failed during a pass.
enum class stream_failure { none, reading, writing };

struct filter_outcome {
    stream_failure failure = stream_failure::none;
    int error = 0;  // errno of the failed read or write
};

// Reads are this large unless a caller asks otherwise; the buffer grows past
// it only to hold a single line that is longer.  Chosen by measurement: see
// bench/README.md.
inline constexpr std::size_t default_block_size = 256 * 1024;

// How the copy's line ends are written: as they were read, or in CR LF, a CR
// put before every line-feed that has none, when the program does the work
// of Windows' text streams itself (line_ends.hpp).
enum class line_ends { as_read, crlf };

// How a pass reads and writes.
struct filter_options {
    std::size_t block_size = default_block_size;  // 0 is taken as 1
    line_ends output_line_ends = line_ends::as_read;
};

// Filters the report from `input` to `output` in one pass, reading blocks of
// up to `options.block_size` bytes.  Every complete line is decided as soon
// as a read has delivered it; an unfinished line waits for the rest of
// itself, or for the end of the input.  A read interrupted by a signal is
// retried.  Neither opens nor closes the output.  As read, each block's kept
// lines go out with one write; in CR LF, they are expanded into a buffer of
// twice the block size first, which is written whenever it fills, so a line
// longer than that goes out in several writes.  Returns which stream failed,
// if one did; the pass stops there, having written what the lines before
// the failure kept.  A line too long for the memory at hand fails as a read,
// with ENOMEM; no memory for the CR LF buffer fails as a write.
filter_outcome filter_report(const report_source& input, std::FILE* output,
                             const filter_options& options = {});
