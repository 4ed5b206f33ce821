#include "line_ends.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr char end_of_file_byte = 0x1A;

// What the translation carries from one read to the next.
struct translation {
    report_source raw;
    bool ended = false;      // a 0x1A byte or the end of the raw input was met
    bool holding = false;    // `held` is a raw byte not yet translated
    char held = 0;           // a CR, or the byte after one (see read_one_after_cr)
    int pending_error = 0;   // a failed read that came after a held CR
};

// Returns the first occurrence of `byte` in [begin, end), or end.
const char* find_byte(const char* begin, const char* end, char byte) {
    const void* found = std::memchr(begin, byte, static_cast<std::size_t>(end - begin));
    return found != nullptr ? static_cast<const char*>(found) : end;
}

// Turns every CR LF in text[0, size) into a line-feed, in place.  Returns the
// new size.  Between two CRs the bytes move as one piece.
std::size_t squeeze_crlf(char* text, std::size_t size) {
    const char* const end = text + size;
    const char* in = find_byte(text, end, '\r');
    char* out = text + (in - text);
    while (in != end) {
        if (in + 1 != end && in[1] == '\n')
            ++in;  // the CR of a CR LF is dropped
        const char* next_cr = find_byte(in + 1, end, '\r');
        std::memmove(out, in, static_cast<std::size_t>(next_cr - in));
        out += next_cr - in;
        in = next_cr;
    }
    return static_cast<std::size_t>(out - text);
}

// Applies the reading rules to the raw bytes text[0, size), in place, and
// returns how many translated bytes are left.  `at_end`: no raw byte follows
// these.  A 0x1A ends the input; a CR at the end waits in the state.
std::size_t translate(translation& state, char* text, std::size_t size, bool at_end) {
    const char* stop = find_byte(text, text + size, end_of_file_byte);
    if (stop != text + size) {
        size = static_cast<std::size_t>(stop - text);
        state.ended = true;
        at_end = true;
    }
    if (!at_end && size != 0 && text[size - 1] == '\r') {
        state.holding = true;
        state.held = '\r';
        --size;
    }
    return squeeze_crlf(text, size);
}

// Decides a held CR when the caller asked for one byte only, so the byte
// that decides it cannot be read into the buffer beside it.  Reads that byte
// on its own; a byte other than LF is held in turn.  Returns the read's result,
// with the one translated byte in buffer[0].
read_result read_one_after_cr(translation& state, char* buffer) {
    char next = 0;
    const read_result got = state.raw.read(&next, 1);
    if (got.error == EINTR)
        return got;  // still held
    state.holding = false;
    if (got.error != 0)
        state.pending_error = got.error;
    else if (got.size == 0 || next == end_of_file_byte)
        state.ended = true;
    else if (next != '\n') {
        state.holding = true;
        state.held = next;
    }
    buffer[0] = got.size == 1 && next == '\n' ? '\n' : '\r';
    return {1, 0};
}

// One read of the translated input into buffer[0, size).
read_result read_translated(translation& state, char* buffer, std::size_t size) {
    if (state.pending_error != 0) {
        const int error = state.pending_error;
        state.pending_error = 0;
        state.ended = true;
        return {0, error};
    }
    for (;;) {
        if (state.ended && !state.holding)
            return {};
        if (state.holding && state.held == '\r' && size == 1)
            return read_one_after_cr(state, buffer);
        // A held byte goes first, then what the raw input brings after it.
        std::size_t filled = 0;
        if (state.holding) {
            buffer[filled++] = state.held;
            state.holding = false;
        }
        read_result got;
        if (filled != size) {
            got = state.raw.read(buffer + filled, size - filled);
            if (got.error == EINTR) {
                state.holding = filled != 0;
                return got;
            }
            if (got.error != 0) {
                // What came before the failure is delivered first; the
                // failure follows at the next read, unless a 0x1A had
                // already ended the input.
                const std::size_t kept = translate(state, buffer, filled, true);
                if (kept == 0)
                    return got;
                state.pending_error = state.ended ? 0 : got.error;
                state.ended = true;
                return {kept, 0};
            }
            if (got.size == 0)
                state.ended = true;
        }
        const std::size_t kept = translate(state, buffer, filled + got.size, state.ended);
        // Nothing left means the raw input brought only a CR, now held.
        if (kept != 0 || state.ended)
            return {kept, 0};
    }
}

}  // namespace

report_source crlf_translated(report_source raw) {
    report_source source;
    source.may_wait = raw.may_wait;
    auto state = std::make_shared<translation>();
    state->raw = std::move(raw);
    source.read = [state](char* buffer, std::size_t size) {
        return read_translated(*state, buffer, size);
    };
    return source;
}

expansion expand_line_ends(std::string_view text, char* out, std::size_t room) {
    expansion done;
    while (done.taken != text.size()) {
        const char* rest = text.data() + done.taken;
        const char* lf = find_byte(rest, text.data() + text.size(), '\n');
        const std::size_t line = std::min(static_cast<std::size_t>(lf - rest), room - done.put);
        std::memcpy(out + done.put, rest, line);
        done.put += line;
        done.taken += line;
        if (done.taken == text.size() || text[done.taken] != '\n' || room - done.put < 2)
            break;
        out[done.put++] = '\r';
        out[done.put++] = '\n';
        ++done.taken;
    }
    return done;
}
