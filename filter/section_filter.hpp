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

// Which stream, if any, failed during a pass.
enum class stream_failure { none, reading, writing };

struct filter_outcome {
    stream_failure failure = stream_failure::none;
    int error = 0;  // errno of the failed read or write
};

// Reads are this large unless a caller asks otherwise; the buffer grows past
// it only to hold a single line that is longer.  Chosen by measurement: see
// the README's Performance section.
inline constexpr std::size_t default_block_size = 256 * 1024;

// Filters the report on `input` to `output` in one pass, reading blocks of
// `block_size` bytes (at least one).  Neither opens, flushes nor closes the
// streams.  Returns which stream failed, if one did; the pass stops there.
// A line too long for the memory at hand fails as a read, with ENOMEM.
filter_outcome filter_report(std::FILE* input, std::FILE* output,
                             std::size_t block_size = default_block_size);
