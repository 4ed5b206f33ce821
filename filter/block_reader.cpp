#include "block_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "line_ends.hpp"

namespace {

// Reads the next piece of the report into data[0, size), retrying a read
// that a signal interrupted.
read_result read_piece(const report_source& input, char* data, std::size_t size) {
    read_result got;
    do
        got = input.read(data, size);
    while (got.error == EINTR);
    return got;
}

// One line fills the block: makes room for more of it.  Returns false when
// the memory cannot be had.
bool grow(block_buffer& bytes) {
    return bytes.size <= SIZE_MAX / 2 && resize(bytes, bytes.size * 2);
}

// Whether the first `filled` bytes of a report tell its encoding: two of
// them do, and so does one that cannot start a byte-order mark, or the end.
// (A 0x1A first then ends the input without a byte more being asked for.)
bool encoding_told(const char* data, std::size_t filled, bool at_end) {
    if (filled >= 2 || at_end)
        return true;
    const auto first = static_cast<unsigned char>(data[0]);
    return filled == 1 && first != 0xFF && first != 0xFE;
}

// Clears the slack after data[0, size): its values change no result, but
// the bytes the kernels read are then ones the program wrote.
void clear_slack(char* data, std::size_t size) {
    std::memset(data + size, 0, vector_slack);
}

// Sets `view` to bytes[0, filled) as the line logic filters them, narrowing
// the units that have arrived since the last read when the report is in
// UTF-16.  An odd byte at the end of the input stands as a unit of its own,
// one that is no part of a heading or a line end.  Returns false when there
// is no memory for the units.
bool view_block(block_reader& reader, std::size_t filled, bool at_end, block_view& view) {
    if (reader.encoding == text_encoding::eight_bit) {
        view = {reader.bytes.data, filled, reader.bytes.data, filled, reader.encoding};
        return true;
    }
    const std::size_t units_needed = reader.bytes.size / 2 + 1;
    if (reader.units.size < units_needed && !resize(reader.units, units_needed))
        return false;
    const std::size_t whole_units = filled / 2;
    reader.kernels.narrow_units(reader.bytes.data + 2 * reader.carried_units,
                                whole_units - reader.carried_units, reader.encoding,
                                reader.units.data + reader.carried_units);
    std::size_t text_size = whole_units;
    if (at_end && filled % 2 != 0)
        reader.units.data[text_size++] = static_cast<char>(0xFF);
    clear_slack(reader.units.data, text_size);
    view = {reader.units.data, text_size, reader.bytes.data, filled, reader.encoding};
    return true;
}

// Returns the offset just past the last line-feed in text[from, to), or 0
// when there is none.
std::size_t past_last_line_feed(const char* text, std::size_t from, std::size_t to) {
    for (std::size_t i = to; i != from; --i)
        if (text[i - 1] == '\n')
            return i;
    return 0;
}

}  // namespace

bool start_reading(block_reader& reader, std::size_t size) {
    return resize(reader.bytes, size);
}

read_status read_block(block_reader& reader, block_read& block) {
    if (reader.carried == reader.bytes.size && !grow(reader.bytes))
        return read_status::no_memory;
    char* const data = reader.bytes.data;
    const read_result got =
        read_piece(reader.input, data + reader.carried, reader.bytes.size - reader.carried);
    bool at_end = got.size == 0 || got.error != 0;
    std::size_t filled = reader.carried + (got.error != 0 ? 0 : got.size);
    std::size_t fresh = reader.carried_units;  // the units not yet looked at

    if (!reader.encoding_known) {
        if (!encoding_told(data, filled, at_end)) {
            reader.carried = filled;  // a live report's first byte waits
            return read_status::waiting;
        }
        if (filled >= 2)
            reader.encoding = encoding_of(static_cast<unsigned char>(data[0]),
                                          static_cast<unsigned char>(data[1]));
        reader.encoding_known = true;
        fresh = 0;
    }
    clear_slack(data, filled);
    // Windows' 0x1A ends the input where it stands, as the end does; nothing
    // after it is read.  (The bytes of a failed read are none, so a 0x1A is
    // only ever met among bytes that arrived whole.)  In 8-bit text units
    // are bytes.
    if (reader.rules == text_rules::windows && reader.encoding == text_encoding::eight_bit) {
        const char* const stop = find_end_of_file_byte(reader.kernels, data + fresh, data + filled);
        if (stop != data + filled) {
            filled = static_cast<std::size_t>(stop - data);
            at_end = true;
        }
    }
    if (!view_block(reader, filled, at_end, block.view))
        return read_status::no_memory;
    const block_view& view = block.view;
    block.whole = at_end ? view.text_size : past_last_line_feed(view.text, fresh, view.text_size);
    block.at_end = at_end;
    block.error = got.error;
    return read_status::lines;
}

void carry_rest(block_reader& reader, const block_read& block) {
    const block_view& view = block.view;
    const char* const rest = bytes_at(view, view.text + block.whole);
    const std::size_t rest_size = view.bytes_size - static_cast<std::size_t>(rest - view.bytes);
    // While one long line builds up, nothing has been filtered and it stays
    // where it is.
    if (block.whole != 0 && rest_size != 0) {
        std::memmove(reader.bytes.data, rest, rest_size);
        if (reader.encoding != text_encoding::eight_bit)
            std::memmove(reader.units.data, reader.units.data + block.whole,
                         view.text_size - block.whole);
    }
    reader.carried = rest_size;
    reader.carried_units = view.text_size - block.whole;
}
