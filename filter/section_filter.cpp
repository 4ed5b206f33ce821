#include "section_filter.hpp"

#include "block_reader.hpp"
#include "headings.hpp"
#include "kept_lines.hpp"

#include <algorithm>
#include <cerrno>
#include <string_view>

// The line rules.  The filter reads big blocks (block_reader.hpp) and
// searches each whole block for headings first; only around a hit does it
// look for the bounds of the line.  Between two headings the state cannot
// change, so the run of lines between them is kept or skipped as one piece,
// and goes to the pass's destination (kept_lines.hpp).  A report in UTF-16
// is filtered through a narrowed copy of its units, one byte each, by the
// same search and line logic; what is kept is copied from the bytes as read.

namespace {

enum class heading { none, sounding, profile, resistivity };

struct section_state {
    bool suppress = false;           // lines are being left out
    bool next_line_passes = false;   // the line after a sounding heading
};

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
const char* line_end(const vector_kernels& kernels, const char* at, const char* end) {
    const char* const lf = kernels.find_byte(at, end, '\n');
    return lf != end ? lf + 1 : end;
}

// Applies a heading line [begin, end) to the state, keeping it if it is kept.
template <line_destination kept_lines>
void take_heading(section_state& state, heading kind, const block_view& block,
                  const char* begin, const char* end, kept_lines& kept) {
    if (!state.suppress || kind == heading::profile)
        keep(kept, block, begin, end);
    state.suppress = kind != heading::profile;
    state.next_line_passes = kind == heading::sounding;
}

// Filters the whole lines in [begin, end) of the block's text: begin is a
// line start, and end follows a line-feed or is the end of the input.
template <line_destination kept_lines>
void filter_lines(section_state& state, const vector_kernels& kernels, const block_view& block,
                  const char* begin, const char* end, kept_lines& kept) {
    const char* p = begin;
    while (p != end) {
        if (state.next_line_passes) {
            const char* next = line_end(kernels, p, end);
            keep(kept, block, p, next);
            state.next_line_passes = false;
            p = next;
            continue;
        }
        const char* hit = kernels.find_heading(p, end);
        if (hit == end) {
            if (!state.suppress)
                keep(kept, block, p, end);
            return;
        }
        const char* start = line_start(p, hit);
        const char* stop = line_end(kernels, hit, end);
        if (!state.suppress)
            keep(kept, block, p, start);
        take_heading(state, classify_line({start, static_cast<std::size_t>(stop - start)}), block,
                     start, stop, kept);
        p = stop;
    }
}

// The pass itself, with its kept lines going to `kept`.
template <line_destination kept_lines>
filter_outcome filter_blocks(const report_source& input, const filter_options& options,
                             std::size_t block_size, kept_lines& kept) {
    const vector_kernels& kernels = *options.kernels;
    block_reader reader{input, options.rules, kernels};
    if (!start_reading(reader, block_size))
        return {stream_failure::reading, ENOMEM};
    section_state state;
    for (;;) {
        block_read block;
        // A line too long for the memory at hand fails the read; what came
        // before it is written.
        switch (read_block(reader, block)) {
        case read_status::no_memory:
            return {stream_failure::reading, ENOMEM};
        case read_status::waiting:
            continue;
        case read_status::lines:
            break;
        }
        // A failed read ends the input as its end does: the lines before it,
        // an unfinished last one included, are decided and written first.
        const block_view& view = block.view;
        start_block(kept, view);
        filter_lines(state, kernels, view, view.text, view.text + block.whole, kept);
        if (const int error = finish_block(kept, view))
            return {stream_failure::writing, error};
        if (block.error != 0)
            return {stream_failure::reading, block.error};
        if (block.at_end)
            return {};
        carry_rest(reader, block);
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
    // block size too large for it fails as a write.
    expanded_lines kept{output, *options.kernels};
    if (!start_expanding(kept, block_size))
        return {stream_failure::writing, ENOMEM};
    return filter_blocks(input, options, block_size, kept);
}
