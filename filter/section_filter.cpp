#include "section_filter.hpp"

#include "byte_scan.hpp"
#include "heading_search.hpp"
#include "headings.hpp"
#include "line_ends.hpp"
#include "text_encoding.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

// The filter reads big blocks and searches each whole block for headings
// first; only around a hit does it look for the bounds of the line.  Between
// two headings the state cannot change, so the run of lines between them is
// kept or skipped as one piece.  Where the kept pieces go depends on the
// line ends: as read, they are gathered at the block's front and written
// with one call; in CR LF, they are expanded into a buffer of their own.
// The search is heading_search.cpp's.  A report in UTF-16 is filtered
// through a narrowed copy of its units, one byte each, by the same search
// and line logic; what is kept is copied from the bytes as read.

namespace {

enum class heading { none, sounding, profile, resistivity };

struct section_state {
    bool suppress = false;           // lines are being left out
    bool next_line_passes = false;   // the line after a sounding heading
};

// A buffer that grows with realloc rather than as a vector: glibc's realloc
// moves a large block by remapping its pages instead of copying it, and the
// new part is not cleared, so a line of N bytes costs about N bytes of memory, not 3 N; and
// memory that cannot be had is reported rather than thrown.
struct block_buffer {
    block_buffer() = default;
    block_buffer(const block_buffer&) = delete;
    block_buffer& operator=(const block_buffer&) = delete;
    ~block_buffer() { std::free(data); }
    char* data = nullptr;
    std::size_t size = 0;
};

// Makes the buffer `size` bytes long, keeping its contents.  Returns false,
// leaving the buffer as it was, when the memory cannot be had.
bool resize(block_buffer& buffer, std::size_t size) {
    void* resized = std::realloc(buffer.data, size);
    if (resized == nullptr)
        return false;
    buffer.data = static_cast<char*>(resized);
    buffer.size = size;
    return true;
}

// A block as the line logic sees it: `text`, one byte per unit of the
// report, and the bytes as read that the units stand for.  For 8-bit text
// the two are the same bytes; for UTF-16 the text is the narrowed units
// (text_encoding.hpp), and a unit is two bytes, the last one perhaps one.
struct block_view {
    const char* text;
    std::size_t text_size;
    char* bytes;
    std::size_t bytes_size;
    text_encoding encoding;
};

// Returns the bytes as read from the unit at `at` on.
char* bytes_at(const block_view& block, const char* at) {
    const auto unit = static_cast<std::size_t>(at - block.text);
    return block.bytes + std::min(unit * unit_size(block.encoding), block.bytes_size);
}

// Hands kept bytes to the output; returns 0 or the errno of the failed
// write.  Nothing kept, nothing written.
int write_kept(const report_sink& output, const char* data, std::size_t size,
               text_encoding encoding) {
    if (size == 0)
        return 0;
    return output.write({data, size}, encoding);
}

// The two destinations of a block's kept lines.  Each has the same three
// steps: start_block before the block is filtered, keep for every kept
// piece, finish_block to write what is left, which returns 0 or the errno
// of the failed write.

// Kept lines as read: their bytes moved to the block's front as they are
// found, only ever towards the front, so they share the block with the bytes
// not yet filtered without overwriting them.  A block's kept lines go out
// with one write.
struct gathered_lines {
    const report_sink& output;
    char* start = nullptr;  // the kept bytes: [start, end)
    char* end = nullptr;
};

void start_block(gathered_lines& kept, const block_view& block) {
    kept.start = block.bytes;
    kept.end = block.bytes;
}

// Keeps the units [begin, end) of the block, whole lines, which lie at or
// after the kept bytes.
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

// Kept lines by Windows' rules: expanded into CR LF in a buffer of their own
// as they are found, and so copied once, not twice.  The buffer holds twice
// a block, so that a block's kept lines go out with one write; only a line
// that has made the block grow fills it, and then it is written early.
// After an early write has failed nothing more is kept: the bytes after the
// failure must not reach the output past the gap.
struct expanded_lines {
    const report_sink& output;
    vector_version version;
    block_buffer buffer;
    std::size_t size = 0;  // the kept bytes: buffer.data[0, size)
    int error = 0;         // errno of an early write, which failed
};

void start_block(expanded_lines& kept, const block_view&) {
    kept.size = 0;
}

// Expands as much of the units, and the bytes they stand for, as fits in the
// buffer's room.
expansion expand_some(expanded_lines& kept, text_encoding encoding, std::string_view units,
                      std::string_view bytes, bool after_cr) {
    char* const out = kept.buffer.data + kept.size;
    const std::size_t room = kept.buffer.size - kept.size;
    if (encoding == text_encoding::eight_bit)
        return expand_line_ends_with(kept.version, bytes, after_cr, out, room);
    return expand_unit_line_ends_with(kept.version, units, bytes, encoding, after_cr, out, room);
}

// Keeps the units [begin, end) of the block, whole lines.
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

// Which heading acts on the line: the first of sounding, profile and
// resistivity that it holds, wherever they stand in it.
heading classify_line(std::string_view line) {
    if (line.find(sounding_heading) != std::string_view::npos)
        return heading::sounding;
    if (line.find(profile_heading) != std::string_view::npos)
        return heading::profile;
    if (line.find(resistivity_heading) != std::string_view::npos)
        return heading::resistivity;
    return heading::none;
}

// Returns the start of the line holding `at`; begin is a line start.
const char* line_start(const char* begin, const char* at) {
    while (at != begin && at[-1] != '\n')
        --at;
    return at;
}

// Returns the end of the line holding `at`, just past its line-feed, or end.
const char* line_end(vector_version version, const char* at, const char* end) {
    const char* const lf = find_byte_with(version, at, end, '\n');
    return lf != end ? lf + 1 : end;
}

// Applies a heading line [begin, end) to the state, keeping it if it is kept.
template <typename kept_lines>
void take_heading(section_state& state, heading kind, const block_view& block,
                  const char* begin, const char* end, kept_lines& kept) {
    if (!state.suppress || kind == heading::profile)
        keep(kept, block, begin, end);
    state.suppress = kind != heading::profile;
    state.next_line_passes = kind == heading::sounding;
}

// Filters the whole lines in [begin, end) of the block's text: begin is a
// line start, and end follows a line-feed or is the end of the input.
template <typename kept_lines>
void filter_lines(section_state& state, vector_version version, const block_view& block,
                  const char* begin, const char* end, kept_lines& kept) {
    const char* p = begin;
    while (p != end) {
        if (state.next_line_passes) {
            const char* next = line_end(version, p, end);
            keep(kept, block, p, next);
            state.next_line_passes = false;
            p = next;
            continue;
        }
        const char* hit = find_heading_with(version, p, end);
        if (hit == end) {
            if (!state.suppress)
                keep(kept, block, p, end);
            return;
        }
        const char* start = line_start(p, hit);
        const char* stop = line_end(version, hit, end);
        if (!state.suppress)
            keep(kept, block, p, start);
        take_heading(state, classify_line({start, static_cast<std::size_t>(stop - start)}), block,
                     start, stop, kept);
        p = stop;
    }
}

// Returns the offset just past the last line-feed in data[from, to), or 0
// when there is none.
std::size_t past_last_line_feed(const char* data, std::size_t from, std::size_t to) {
    for (std::size_t i = to; i != from; --i)
        if (data[i - 1] == '\n')
            return i;
    return 0;
}

// Reads the next piece of the report into data[0, size), retrying a read
// that a signal interrupted.
read_result read_piece(const report_source& input, char* data, std::size_t size) {
    read_result got;
    do
        got = input.read(data, size);
    while (got.error == EINTR);
    return got;
}

// The report as it is being read: the block of bytes, for UTF-16 the
// narrowed units beside it, and the unfinished line carried at the start of
// both from one read to the next.
struct report_block {
    text_encoding encoding = text_encoding::eight_bit;
    bool encoding_known = false;  // the first two bytes, or the end, have come
    block_buffer bytes;
    block_buffer units;            // UTF-16 only
    std::size_t carried = 0;       // bytes of the unfinished line
    std::size_t carried_units = 0; // its whole units, narrowed (UTF-16 only)
};

// One line fills the block: makes room for more of it.  Returns false when
// the memory cannot be had.
bool grow(report_block& block) {
    return block.bytes.size <= SIZE_MAX / 2 && resize(block.bytes, block.bytes.size * 2);
}

// Sets `view` to bytes[0, filled) as the line logic filters them, narrowing
// the units that have arrived since the last read when the report is in
// UTF-16, and `fresh` to where the units not yet looked at for a line-feed
// start.  An odd byte at the end of the input stands as a unit of its own,
// one that is no part of a heading or a line end.  Returns false when there
// is no memory for the units.
bool view_block(report_block& block, vector_version version, std::size_t filled, bool at_end,
                block_view& view, std::size_t& fresh) {
    if (block.encoding == text_encoding::eight_bit) {
        view = {block.bytes.data, filled, block.bytes.data, filled, block.encoding};
        return true;
    }
    const std::size_t units_needed = block.bytes.size / 2 + 1;
    if (block.units.size < units_needed && !resize(block.units, units_needed))
        return false;
    const std::size_t whole_units = filled / 2;
    narrow_units_with(version, block.bytes.data + 2 * block.carried_units,
                      whole_units - block.carried_units, block.encoding,
                      block.units.data + block.carried_units);
    std::size_t text_size = whole_units;
    if (at_end && filled % 2 != 0)
        block.units.data[text_size++] = static_cast<char>(0xFF);
    view = {block.units.data, text_size, block.bytes.data, filled, block.encoding};
    fresh = block.carried_units;
    return true;
}

// Moves the unfinished line that follows the first `whole` units of the
// view to the block's start.  While one long line builds up, nothing has
// been filtered and it stays where it is.
void carry_rest(report_block& block, const block_view& view, std::size_t whole) {
    const char* const rest = bytes_at(view, view.text + whole);
    const std::size_t rest_size = view.bytes_size - static_cast<std::size_t>(rest - view.bytes);
    if (whole != 0 && rest_size != 0) {
        std::memmove(block.bytes.data, rest, rest_size);
        if (block.encoding != text_encoding::eight_bit)
            std::memmove(block.units.data, block.units.data + whole, view.text_size - whole);
    }
    block.carried = rest_size;
    block.carried_units = view.text_size - whole;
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

// The pass itself, with its kept lines going to `kept`.
template <typename kept_lines>
filter_outcome filter_blocks(const report_source& input, const filter_options& options,
                             std::size_t block_size, kept_lines& kept) {
    report_block block;
    if (!resize(block.bytes, block_size))
        return {stream_failure::reading, ENOMEM};
    section_state state;
    for (;;) {
        // A line too long for the memory at hand fails the read; what came
        // before it is written.
        if (block.carried == block.bytes.size && !grow(block))
            return {stream_failure::reading, ENOMEM};
        char* const data = block.bytes.data;
        const read_result got = read_piece(input, data + block.carried,
                                           block.bytes.size - block.carried);
        // A failed read ends the input as its end does: the lines before it,
        // an unfinished last one included, are decided and written first.
        bool at_end = got.size == 0 || got.error != 0;
        std::size_t filled = block.carried + (got.error != 0 ? 0 : got.size);
        std::size_t fresh = block.carried;  // the bytes not yet looked at

        if (!block.encoding_known) {
            if (!encoding_told(data, filled, at_end)) {
                block.carried = filled;  // a live report's first byte waits
                continue;
            }
            if (filled >= 2)
                block.encoding = encoding_of(static_cast<unsigned char>(data[0]),
                                             static_cast<unsigned char>(data[1]));
            block.encoding_known = true;
            fresh = 0;
        }
        // Windows' 0x1A ends the input where it stands, as the end does;
        // nothing after it is read.  (The bytes of a failed read are none,
        // so a 0x1A is only ever met among bytes that arrived whole.)
        if (options.rules == text_rules::windows &&
            block.encoding == text_encoding::eight_bit) {
            const char* const stop =
                find_end_of_file_byte_with(options.version, data + fresh, data + filled);
            if (stop != data + filled) {
                filled = static_cast<std::size_t>(stop - data);
                at_end = true;
            }
        }

        block_view view;
        if (!view_block(block, options.version, filled, at_end, view, fresh))
            return {stream_failure::reading, ENOMEM};
        // Whole lines only; an unfinished line waits for the next read,
        // unless the input has ended.  The carried part holds no line-feed,
        // so only the new units need a look.
        const std::size_t whole =
            at_end ? view.text_size : past_last_line_feed(view.text, fresh, view.text_size);
        start_block(kept, view);
        filter_lines(state, options.version, view, view.text, view.text + whole, kept);
        if (const int error = finish_block(kept, view))
            return {stream_failure::writing, error};
        if (got.error != 0)
            return {stream_failure::reading, got.error};
        if (at_end)
            return {};
        carry_rest(block, view, whole);
    }
}

}  // namespace

filter_outcome filter_report(const report_source& input, const report_sink& output,
                             const filter_options& options) {
    const std::size_t block_size = std::max<std::size_t>(options.block_size, 1);
    if (options.rules == text_rules::as_read) {
        gathered_lines kept{output};
        return filter_blocks(input, options, block_size, kept);
    }
    // The CR LF buffer, needed only for writing, is had first, so that a
    // block size too large for it fails as a write.  It holds a unit of
    // UTF-16 in CR LF, four bytes, whatever the block size.
    expanded_lines kept{output, options.version, {}, 0, 0};
    if (block_size > SIZE_MAX / 2 || !resize(kept.buffer, std::max<std::size_t>(2 * block_size, 4)))
        return {stream_failure::writing, ENOMEM};
    return filter_blocks(input, options, block_size, kept);
}
