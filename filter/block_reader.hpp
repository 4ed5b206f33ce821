// Reading a report block by block, for the section filter: the block grows
// to hold a line longer than itself, the unfinished line at a block's end is
// carried to the start of the next, the report's first bytes decide its
// encoding, a UTF-16 report is seen through its narrowed units, and by
// Windows' rules a 0x1A ends the input.  What it hands on is a view of the
// block's whole lines, padded as the vector kernels need (vector_kernels.hpp).
#pragma once

#include <cstddef>

#include "block_buffer.hpp"
#include "line_ends.hpp"
#include "report_streams.hpp"
#include "text_encoding.hpp"
#include "vector_kernels.hpp"

// The report as it is being read: the block of bytes, for UTF-16 the
// narrowed units beside it, and the unfinished line carried at the start of
// both from one read to the next.  Units are the units of the view: bytes
// for 8-bit text.
struct block_reader {
    const report_source& input;
    text_rules rules;
    const vector_kernels& kernels;
    text_encoding encoding = text_encoding::eight_bit;
    bool encoding_known = false;  // the first two bytes, or the end, have come
    block_buffer bytes{};
    block_buffer units{};           // UTF-16 only
    std::size_t carried = 0;        // bytes of the unfinished line
    std::size_t carried_units = 0;  // its units in the view: none unfinished
};

// What one read brought.
struct block_read {
    block_view view{};
    std::size_t whole = 0;  // units of the view in whole lines: all at the end
    bool at_end = false;    // the input has ended, or failed
    int error = 0;          // errno of a failed read
};

enum class read_status { lines, waiting, no_memory };

// Makes the first block `size` bytes long.  Returns false when the memory
// cannot be had.
bool start_reading(block_reader& reader, std::size_t size);

// Reads the next piece of the report, retrying a read that a signal
// interrupted, and sets `block` to what is there to filter.  Returns lines;
// waiting when the report's first byte has come but not the second that
// would tell its encoding (read again); no_memory when a line too long for
// the memory at hand needs the block to grow, or its units have no room.
// A failed read ends the input as its end does, its error in `block`.  The
// carried part holds no line-feed, so only the new units are searched for
// the last one.
read_status read_block(block_reader& reader, block_read& block);

// Moves the unfinished line after the block's whole lines to its start,
// there to wait for the rest of itself.
void carry_rest(block_reader& reader, const block_read& block);
