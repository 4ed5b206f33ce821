#include "kept_lines.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// Hands kept bytes to the output; returns 0 or the errno of the failed
// write.  Nothing kept, nothing written.
int write_kept(const report_sink& output, const char* data, std::size_t size,
               text_encoding encoding) {
    if (size == 0)
        return 0;
    return output.write({data, size}, encoding);
}

// Expands as much of the units, and the bytes they stand for, as fits in the
// buffer's room; the buffer's slack takes the steps' overrun.
expansion expand_some(expanded_lines& kept, text_encoding encoding, std::string_view units,
                      std::string_view bytes, bool after_cr) {
    char* const out = kept.buffer.data + kept.size;
    const std::size_t room = kept.buffer.size - kept.size;
    if (encoding == text_encoding::eight_bit)
        return kept.kernels.expand_line_ends(bytes, after_cr, out, room);
    return kept.kernels.expand_unit_line_ends(units, bytes, encoding, after_cr, out, room);
}

}  // namespace

void start_block(gathered_lines& kept, const block_view& block) {
    kept.start = block.bytes;
    kept.end = block.bytes;
}

void keep(gathered_lines& kept, const block_view& block, const char* begin, const char* end) {
    const char* const from = bytes_at(block, begin);
    const auto size = static_cast<std::size_t>(bytes_at(block, end) - from);
    if (kept.end != from)
        std::memmove(kept.end, from, size);
    kept.end += size;
}

int finish_block(gathered_lines& kept, const block_view& block) {
    return write_kept(kept.output, kept.start, static_cast<std::size_t>(kept.end - kept.start),
                      block.encoding);
}

bool start_expanding(expanded_lines& kept, std::size_t block_size) {
    // It holds a unit of UTF-16 in CR LF, four bytes, whatever the block size.
    return block_size <= SIZE_MAX / 2 &&
           resize(kept.buffer, std::max<std::size_t>(2 * block_size, 4));
}

void start_block(expanded_lines& kept, const block_view&) {
    kept.size = 0;
}

void keep(expanded_lines& kept, const block_view& block, const char* begin, const char* end) {
    std::string_view units(begin, static_cast<std::size_t>(end - begin));
    const char* const from = bytes_at(block, begin);
    std::string_view bytes(from, static_cast<std::size_t>(bytes_at(block, end) - from));
    const std::size_t width = unit_size(block.encoding);
    bool after_cr = false;  // kept lines start after a line-feed
    while (kept.error == 0) {
        const expansion done = expand_some(kept, block.encoding, units, bytes, after_cr);
        kept.size += done.put;
        if (done.taken == units.size())
            return;
        kept.error = write_kept(kept.output, kept.buffer.data, kept.size, block.encoding);
        kept.size = 0;
        if (done.taken != 0)
            after_cr = units[done.taken - 1] == '\r';
        units.remove_prefix(done.taken);
        bytes.remove_prefix(std::min(done.taken * width, bytes.size()));
    }
}

int finish_block(expanded_lines& kept, const block_view& block) {
    if (kept.error != 0)
        return kept.error;
    return write_kept(kept.output, kept.buffer.data, kept.size, block.encoding);
}
