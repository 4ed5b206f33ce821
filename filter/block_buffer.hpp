// The memory a block lives in, and the view of a block that the line logic
// and the destinations of kept lines share: the block reader fills the
// buffer, kept_lines gathers in it or expands into one of its own.  Both
// carry the kernels' slack (vector_kernels.hpp).
#pragma once

#include <cstddef>

#include "text_encoding.hpp"
#include "vector_kernels.hpp"

// A buffer of `size` bytes and vector_slack more after them, which grows with
// realloc rather than as a vector: glibc's realloc moves a large block by
// remapping its pages instead of copying it, and the new part is not
// cleared, so a line of N bytes costs about N bytes of memory, not 3 N; and
// memory that cannot be had is reported rather than thrown.
struct block_buffer {
    block_buffer() = default;
    block_buffer(const block_buffer&) = delete;
    block_buffer& operator=(const block_buffer&) = delete;
    ~block_buffer();
    char* data = nullptr;
    std::size_t size = 0;  // not counting the slack
};

// Makes the buffer `size` bytes long, and its slack, keeping its contents.
// Returns false, leaving the buffer as it was, when the memory cannot be had.
bool resize(block_buffer& buffer, std::size_t size);

// A block as the line logic sees it: `text`, one byte per unit of the
// report, and the bytes as read that the units stand for.  For 8-bit text
// the two are the same bytes; for UTF-16 the text is the narrowed units
// (text_encoding.hpp), and a unit is two bytes, the last one perhaps one.
// Both are followed by vector_slack bytes that may be read.
struct block_view {
    const char* text;
    std::size_t text_size;
    char* bytes;
    std::size_t bytes_size;
    text_encoding encoding;
};

// Returns the bytes as read from the unit at `at` on.
char* bytes_at(const block_view& block, const char* at);
