/*
 * Grows a block's memory and maps text positions back to the bytes they stand for.
 */
#include "block_buffer.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

block_buffer::~block_buffer() {
    std::free(data);
}

bool resize(block_buffer& buffer, std::size_t size) {
    // Keeps the sum below from wrapping round to a small allocation.
    if (size > SIZE_MAX - vector_slack)
        return false;
    void* resized = std::realloc(buffer.data, size + vector_slack);
    if (resized == nullptr)
        return false;
    buffer.data = static_cast<char*>(resized);
    buffer.size = size;
    return true;
}

char* bytes_at(const block_view& block, const char* at) {
    const auto unit = static_cast<std::size_t>(at - block.text);
    // An odd last byte counts as a unit: of 5 UTF-16 bytes, unit 3 gives 6, cut to 5.
    return block.bytes + std::min(unit * unit_size(block.encoding), block.bytes_size);
}
