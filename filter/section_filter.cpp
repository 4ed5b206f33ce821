#include "section_filter.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

// The filter reads big blocks and searches each whole block for headings
// first; only around a hit does it look for the bounds of the line.  Between
// two headings the state cannot change, so the run of lines between them is
// written or skipped as one piece.

namespace {

constexpr std::string_view sounding_heading = "COMPONENTS IN SOUNDING FORMAT";
constexpr std::string_view profile_heading = "COMPONENTS IN PROFILE FORMAT";
constexpr std::string_view resistivity_heading = "APPARENT RESISTIVITIES";

enum class heading { none, sounding, profile, resistivity };

struct section_state {
    bool suppress = false;           // lines are being left out
    bool next_line_passes = false;   // the line after a sounding heading
};

// Bytes to be written, gathered into runs so that neighbouring kept pieces
// of a block go out with a single call.
struct copy_run {
    std::FILE* output;
    const char* begin = nullptr;
    const char* end = nullptr;
    int error = 0;  // errno of the first failed write
};

// Writes the gathered run, if any.  Returns false once a write has failed.
bool write_run(copy_run& run) {
    const std::size_t size = static_cast<std::size_t>(run.end - run.begin);
    if (size != 0 && run.error == 0) {
        errno = 0;
        if (std::fwrite(run.begin, 1, size, run.output) != size)
            run.error = errno != 0 ? errno : EIO;
    }
    run.begin = run.end = nullptr;
    return run.error == 0;
}

// Adds [begin, end) to the bytes to be written.
void copy(copy_run& run, const char* begin, const char* end) {
    if (begin == end)
        return;
    if (begin != run.end) {
        write_run(run);
        run.begin = begin;
    }
    run.end = end;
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

// Positions tested at once by the coarse search; a multiple of any vector
// width, so the loop below compiles to vector compares.
constexpr std::size_t window = 64;
// How far past a position the coarse test looks.
constexpr std::size_t lookahead = 21;

// Whether a heading may start at one of the `window` positions from p.
// Reads p[0 .. window + lookahead).  The test looks at three bytes of each
// heading ("C", "S" and the blank of "COMPONENTS IN", and "A", the blank and
// the last "S" of "APPARENT RESISTIVITIES"), so it costs the same whatever
// the letters of the text, and it has no early exit so that it vectorises.
bool window_may_hold_heading(const unsigned char* p) {
    unsigned char found = 0;
    for (std::size_t i = 0; i < window; ++i) {
        found |= static_cast<unsigned char>(
            ((p[i] == 'C') & (p[i + 9] == 'S') & (p[i + 13] == ' ')) |
            ((p[i] == 'A') & (p[i + 8] == ' ') & (p[i + lookahead] == 'S')));
    }
    return found != 0;
}

// Whether one of the three headings starts at p; end bounds the text.
bool heading_starts_at(const char* p, const char* end) {
    const std::string_view rest(p, static_cast<std::size_t>(end - p));
    return rest.starts_with(sounding_heading) ||
           rest.starts_with(profile_heading) ||
           rest.starts_with(resistivity_heading);
}

// Returns where the first heading in [begin, end) starts, or end.
const char* find_heading(const char* begin, const char* end) {
    const char* p = begin;
    while (static_cast<std::size_t>(end - p) >= window + lookahead) {
        if (window_may_hold_heading(reinterpret_cast<const unsigned char*>(p))) {
            for (const char* q = p; q != p + window; ++q)
                if (heading_starts_at(q, end))
                    return q;
        }
        p += window;
    }
    for (; p != end; ++p)
        if (heading_starts_at(p, end))
            return p;
    return end;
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

// Applies a heading line [begin, end) to the state, copying it if it is kept.
void take_heading(section_state& state, heading kind, const char* begin,
                  const char* end, copy_run& run) {
    if (!state.suppress || kind == heading::profile)
        copy(run, begin, end);
    state.suppress = kind != heading::profile;
    state.next_line_passes = kind == heading::sounding;
}

// Filters the whole lines in [begin, end): begin is a line start, and end
// follows a line-feed or is the end of the input.
void filter_lines(section_state& state, const char* begin, const char* end,
                  copy_run& run) {
    const char* p = begin;
    while (p != end && run.error == 0) {
        if (state.next_line_passes) {
            const char* next = line_end(p, end);
            copy(run, p, next);
            state.next_line_passes = false;
            p = next;
            continue;
        }
        const char* hit = find_heading(p, end);
        if (hit == end) {
            if (!state.suppress)
                copy(run, p, end);
            return;
        }
        const char* start = line_start(p, hit);
        const char* stop = line_end(hit, end);
        if (!state.suppress)
            copy(run, p, start);
        take_heading(state, classify_line({start, static_cast<std::size_t>(stop - start)}),
                     start, stop, run);
        p = stop;
    }
}

// The block buffer.  It grows with realloc rather than as a vector: a large
// block is then moved by the kernel instead of copied, and the new part is
// not cleared, so a line of N bytes costs about N bytes of memory, not 3 N;
// and memory that cannot be had is reported rather than thrown.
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

// Returns the offset just past the last line-feed in data[from, to), or 0
// when there is none.
std::size_t past_last_line_feed(const char* data, std::size_t from, std::size_t to) {
    for (std::size_t i = to; i != from; --i)
        if (data[i - 1] == '\n')
            return i;
    return 0;
}

}  // namespace

filter_outcome filter_report(std::FILE* input, std::FILE* output, std::size_t block_size) {
    block_buffer buffer;
    if (!resize(buffer, std::max<std::size_t>(block_size, 1)))
        return {stream_failure::reading, ENOMEM};
    section_state state;
    copy_run run{output};
    std::size_t carried = 0;  // the unfinished line at the buffer's start
    for (;;) {
        // One line fills the buffer: make room.  A line too long for the
        // memory at hand fails the read; what came before it is written.
        if (carried == buffer.size &&
            (buffer.size > SIZE_MAX / 2 || !resize(buffer, buffer.size * 2)))
            return {stream_failure::reading, ENOMEM};
        errno = 0;
        const std::size_t got =
            std::fread(buffer.data + carried, 1, buffer.size - carried, input);
        int read_error = std::ferror(input) ? (errno != 0 ? errno : EIO) : 0;
        // A read that delivers nothing must end the pass.  Some C libraries
        // return nothing from a stream they cannot read (one open only for
        // writing) without marking either an error or the end; retrying
        // would never end, so that counts as a failed read.
        if (got == 0 && read_error == 0 && !std::feof(input))
            read_error = errno != 0 ? errno : EIO;
        const bool at_end = read_error != 0 || std::feof(input);
        const std::size_t filled = carried + got;

        // Whole lines only; an unfinished line waits for the next block,
        // unless the input has ended.  The carried part holds no line-feed,
        // so only the new bytes need a look.
        const std::size_t whole =
            at_end ? filled : past_last_line_feed(buffer.data, carried, filled);
        filter_lines(state, buffer.data, buffer.data + whole, run);
        if (!write_run(run))
            return {stream_failure::writing, run.error};
        if (read_error != 0)
            return {stream_failure::reading, read_error};
        if (at_end)
            return {};
        std::memmove(buffer.data, buffer.data + whole, filled - whole);
        carried = filled - whole;
    }
}
