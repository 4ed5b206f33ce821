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
// A report in UTF-16 (text_encoding.hpp) follows the same rules in units.
#pragma once

#include <cstddef>

#include "kernel_choice.hpp"
#include "line_ends.hpp"
#include "report_streams.hpp"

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

// What a caller may choose about a pass.
struct filter_options {
    std::size_t block_size = default_block_size;  // 0 is taken as 1
    text_rules rules = text_rules::as_read;
    // The table of vector code the pass uses, one that this processor runs
    // (kernel_choice.hpp): the best, unless a test or the benchmark names
    // another.  Chosen here once, for the whole pass.
    const vector_kernels* kernels = &best_kernels();
};

// Filters the report from `input` to `output` in one pass, reading blocks of
// up to `options.block_size` bytes.  The report's first two bytes tell its
// encoding (text_encoding.hpp): the pass waits for them, or for the end.
// Every complete line is then decided as soon as a read has delivered it; an
// unfinished line waits for the rest of itself, or for the end of the input.
// A read interrupted by a signal is retried.  Each block's kept lines go out
// with one write, before the next read; by Windows' rules they are expanded
// into CR LF in a buffer of twice the block size first, which is written
// whenever it fills, so a line longer than that goes out in several writes.
// Returns which stream failed, if one did; the pass stops there, having
// written what the lines before the failure kept, and writes nothing after a
// failed write.  A line too long for the memory at hand fails as a read, with
// ENOMEM; no memory for the CR LF buffer fails as a write.
filter_outcome filter_report(const report_source& input, const report_sink& output,
                             const filter_options& options = {});
