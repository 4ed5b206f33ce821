#include "section_filter.hpp"

#include "heading_search.hpp"
#include "headings.hpp"
#include "line_ends.hpp"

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
// The search is heading_search.cpp's.

namespace {

enum class heading { none, sounding, profile, resistivity };

struct section_state {
    bool suppress = false;           // lines are being left out
    bool next_line_passes = false;   // the line after a sounding heading
};

// A buffer that grows with realloc rather than as a vector: a large block is
// then moved by the kernel instead of copied, and the new part is not
// cleared, so a line of N bytes costs about N bytes of memory, not 3 N; and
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

// Writes bytes to the stream; returns 0 or the errno of the failed write.
int write_bytes(std::FILE* stream, const char* data, std::size_t size) {
    errno = 0;
    if (std::fwrite(data, 1, size, stream) != size)
        return errno != 0 ? errno : EIO;
    return 0;
}

// The two destinations of a block's kept lines.  Each has the same three
// steps: start_block before the block is filtered, keep for every kept
// piece, finish_block to write what is left, which returns 0 or the errno
// of the failed write.

// Kept lines as read: moved to the block's front as they are found, only
// ever towards the front, so they share the block with the bytes not yet
// filtered without overwriting them.  A block's kept lines go out with one
// write.
struct gathered_lines {
    std::FILE* output;
    char* start = nullptr;  // the kept bytes: [start, end)
    char* end = nullptr;
};

void start_block(gathered_lines& kept, char* block) {
    kept.start = block;
    kept.end = block;
}

// Keeps [begin, end), whole lines of the block, which lie at or after the
// kept bytes.
void keep(gathered_lines& kept, const char* begin, const char* end) {
    const std::size_t size = static_cast<std::size_t>(end - begin);
    if (kept.end != begin)
        std::memmove(kept.end, begin, size);
    kept.end += size;
}

int finish_block(gathered_lines& kept) {
    return write_bytes(kept.output, kept.start, static_cast<std::size_t>(kept.end - kept.start));
}

// Kept lines in CR LF: expanded into a buffer of their own as they are
// found, and so copied once, not twice.  The buffer holds twice a block, so
// that a block's kept lines go out with one write; only a line that has
// made the block grow fills it, and then it is written early.  After an
// early write has failed nothing more is kept: the bytes after the failure
// must not reach the output past the gap.
struct expanded_lines {
    std::FILE* output = nullptr;
    block_buffer buffer;
    std::size_t size = 0;  // the kept bytes: buffer.data[0, size)
    int error = 0;         // errno of an early write, which failed
};

void start_block(expanded_lines& kept, char*) {
    kept.size = 0;
}

// Keeps [begin, end), whole lines of a block.
void keep(expanded_lines& kept, const char* begin, const char* end) {
    std::string_view rest(begin, static_cast<std::size_t>(end - begin));
    bool after_cr = false;  // kept lines start after a line-feed
    while (kept.error == 0) {
        const expansion done = expand_line_ends(rest, after_cr, kept.buffer.data + kept.size,
                                                kept.buffer.size - kept.size);
        kept.size += done.put;
        if (done.taken == rest.size())
            return;
        kept.error = write_bytes(kept.output, kept.buffer.data, kept.size);
        kept.size = 0;
        if (done.taken != 0)
            after_cr = rest[done.taken - 1] == '\r';
        rest.remove_prefix(done.taken);
    }
}

int finish_block(expanded_lines& kept) {
    if (kept.error != 0)
        return kept.error;
    return write_bytes(kept.output, kept.buffer.data, kept.size);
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
const char* line_end(const char* at, const char* end) {
    const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    return lf != nullptr ? static_cast<const char*>(lf) + 1 : end;
}

// Applies a heading line [begin, end) to the state, keeping it if it is kept.
template <typename kept_lines>
void take_heading(section_state& state, heading kind, const char* begin, const char* end,
                  kept_lines& kept) {
    if (!state.suppress || kind == heading::profile)
        keep(kept, begin, end);
    state.suppress = kind != heading::profile;
    state.next_line_passes = kind == heading::sounding;
}

// Filters the whole lines in [begin, end), which lie in the block being
// filtered: begin is a line start, and end follows a line-feed or is the end
// of the input.
template <typename kept_lines>
void filter_lines(section_state& state, const char* begin, const char* end, kept_lines& kept) {
    const char* p = begin;
    while (p != end) {
        if (state.next_line_passes) {
            const char* next = line_end(p, end);
            keep(kept, p, next);
            state.next_line_passes = false;
            p = next;
            continue;
        }
        const char* hit = find_heading(p, end);
        if (hit == end) {
            if (!state.suppress)
                keep(kept, p, end);
            return;
        }
        const char* start = line_start(p, hit);
        const char* stop = line_end(hit, end);
        if (!state.suppress)
            keep(kept, p, start);
        take_heading(state, classify_line({start, static_cast<std::size_t>(stop - start)}),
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

// Pushes what the output stream holds out to its file, pipe or terminal.
// Returns 0 or the errno of the failed write.
int flush_kept(std::FILE* output) {
    errno = 0;
    if (std::fflush(output) != 0)
        return errno != 0 ? errno : EIO;
    return 0;
}

// The pass itself, with its kept lines going to `kept`.
template <typename kept_lines>
filter_outcome filter_blocks(const report_source& input, std::size_t block_size,
                             kept_lines& kept) {
    block_buffer buffer;
    if (!resize(buffer, block_size))
        return {stream_failure::reading, ENOMEM};
    section_state state;
    std::size_t carried = 0;  // the unfinished line at the buffer's start
    for (;;) {
        // One line fills the buffer: make room.  A line too long for the
        // memory at hand fails the read; what came before it is written.
        if (carried == buffer.size &&
            (buffer.size > SIZE_MAX / 2 || !resize(buffer, buffer.size * 2)))
            return {stream_failure::reading, ENOMEM};
        char* const data = buffer.data;
        const read_result got = read_piece(input, data + carried, buffer.size - carried);
        // A failed read ends the input as its end does: the lines before it,
        // an unfinished last one included, are decided and written first.
        const bool at_end = got.size == 0 || got.error != 0;
        const std::size_t filled = carried + (got.error != 0 ? 0 : got.size);

        // Whole lines only; an unfinished line waits for the next read,
        // unless the input has ended.  The carried part holds no line-feed,
        // so only the new bytes need a look.
        const std::size_t whole = at_end ? filled : past_last_line_feed(data, carried, filled);
        start_block(kept, data);
        filter_lines(state, data, data + whole, kept);
        if (const int error = finish_block(kept))
            return {stream_failure::writing, error};
        if (got.error != 0)
            return {stream_failure::reading, got.error};
        if (at_end)
            return {};
        // The next read may wait, perhaps for hours while a modelling run
        // computes: what has been kept goes out first.  Even a read that
        // filled its whole request may be followed by a wait, so this does
        // not depend on how much the last one brought.
        if (input.may_wait) {
            if (const int error = flush_kept(kept.output))
                return {stream_failure::writing, error};
        }
        // While one long line builds up, nothing has been filtered and it
        // stays where it is.
        carried = filled - whole;
        if (whole != 0 && carried != 0)
            std::memmove(data, data + whole, carried);
    }
}

}  // namespace

filter_outcome filter_report(const report_source& input, std::FILE* output,
                             const filter_options& options) {
    const std::size_t block_size = std::max<std::size_t>(options.block_size, 1);
    if (options.output_line_ends == line_ends::as_read) {
        gathered_lines kept{output};
        return filter_blocks(input, block_size, kept);
    }
    // The CR LF buffer, needed only for writing, is had first, so that a
    // block size too large for it fails as a write.
    expanded_lines kept;
    kept.output = output;
    if (block_size > SIZE_MAX / 2 || !resize(kept.buffer, 2 * block_size))
        return {stream_failure::writing, ENOMEM};
    return filter_blocks(input, block_size, kept);
}
