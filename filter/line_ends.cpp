#include "line_ends.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Returns the first byte in [begin, end) that is `a` or `b`, or end.  Sixteen
// bytes at a time with SSE2 (every x86-64, and the 32-bit Windows build):
// memchr finds only one byte, and not every C runtime's is quick (wine's
// looks at one byte at a time).
const char* find_either(const char* begin, const char* end, char a, char b) {
    const char* p = begin;
#if defined(__SSE2__)
    const __m128i as = _mm_set1_epi8(a);
    const __m128i bs = _mm_set1_epi8(b);
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int found = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, as), _mm_cmpeq_epi8(bytes, bs)));
        if (found != 0)
            return p + std::countr_zero(static_cast<unsigned>(found));
    }
#endif
    for (; p != end; ++p)
        if (*p == a || *p == b)
            return p;
    return end;
}

// Applies the reading rules to the raw bytes text[0, size), in place, and
// returns how many translated bytes are left.  `at_end`: no raw byte follows
// these.  A 0x1A ends the input; a CR at the end waits in the state.  One
// pass: the bytes between two CRs move as one piece.
std::size_t translate(translation& state, char* text, std::size_t size, bool at_end) {
    const char* const end = text + size;
    const char* in = text;
    char* out = text;
    for (;;) {
        const char* const found = find_either(in, end, '\r', end_of_file_byte);
        if (out != in)
            std::memmove(out, in, static_cast<std::size_t>(found - in));
        out += found - in;
        if (found == end)
            break;
        if (*found == end_of_file_byte) {
            state.ended = true;
            break;
        }
        if (found + 1 == end && !at_end) {
            state.holding = true;
            state.held = '\r';
            break;
        }
        if (found + 1 == end || found[1] != '\n')
            *out++ = '\r';  // a CR not followed by LF stays; that of a CR LF goes
        in = found + 1;
    }
    return static_cast<std::size_t>(out - text);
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
        const char* lf = find_either(rest, text.data() + text.size(), '\n', '\n');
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
