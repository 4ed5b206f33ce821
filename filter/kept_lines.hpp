// Where a block's kept lines go: a destination, with three steps.
// start_block comes before a block is filtered, keep for every kept piece of
// it (whole lines, in order), and finish_block writes what is left and
// returns 0 or the errno of the failed write.  There are two:
//  - gathered_lines, the lines as read, moved to the block's front and
//    written with one call;
//  - expanded_lines, the lines by Windows' rules, expanded into CR LF in a
//    buffer of their own (line_ends.hpp).
#pragma once

#include <concepts>
#include <cstddef>

#include "block_buffer.hpp"
#include "report_streams.hpp"
#include "vector_kernels.hpp"

// Kept lines as read: their bytes moved to the block's front as they are
// found, only ever towards the front, so they share the block with the bytes
// not yet filtered without overwriting them.
struct gathered_lines {
    const report_sink& output;
    char* start = nullptr;  // the kept bytes: [start, end)
    char* end = nullptr;
};

void start_block(gathered_lines& kept, const block_view& block);
// Keeps the units [begin, end) of the block, whole lines, which lie at or
// after the kept bytes.
void keep(gathered_lines& kept, const block_view& block, const char* begin, const char* end);
int finish_block(gathered_lines& kept, const block_view& block);

// Kept lines by Windows' rules: expanded into CR LF in a buffer of their own
// as they are found, and so copied once, not twice.  The buffer holds twice
// a block, so that a block's kept lines go out with one write; only a line
// that has made the block grow fills it, and then it is written early.
// After an early write has failed nothing more is kept: the bytes after the
// failure must not reach the output past the gap.
struct expanded_lines {
    const report_sink& output;
    const vector_kernels& kernels;
    block_buffer buffer{};
    std::size_t size = 0;  // the kept bytes: buffer.data[0, size)
    int error = 0;         // errno of an early write, which failed
};

// Makes the buffer for blocks of `block_size` bytes.  Returns false when the
// memory cannot be had.
bool start_expanding(expanded_lines& kept, std::size_t block_size);

void start_block(expanded_lines& kept, const block_view& block);
// Keeps the units [begin, end) of the block, whole lines.
void keep(expanded_lines& kept, const block_view& block, const char* begin, const char* end);
int finish_block(expanded_lines& kept, const block_view& block);

// What the section filter asks of a destination.
template <typename kept_lines>
concept line_destination = requires(kept_lines& kept, const block_view& block, const char* at) {
    start_block(kept, block);
    keep(kept, block, at, at);
    { finish_block(kept, block) } -> std::same_as<int>;
};

static_assert(line_destination<gathered_lines> && line_destination<expanded_lines>);
