#include "line_ends.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char end_of_file_byte = 0x1A;

// Returns the first `byte` in [begin, end), or end.  With SSE2 (every
// x86-64, and the 32-bit Windows build) 64 bytes at a time where the byte is
// not, then 16: not every C runtime's memchr is quick, and wine's looks at
// one byte at a time.  A 0x1A is looked for in the whole report, and is
// nearly never there.
const char* find_byte(const char* begin, const char* end, char byte) {
    const char* p = begin;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(byte);
    for (; end - p >= 64; p += 64) {
        const auto* at = reinterpret_cast<const __m128i*>(p);
        const __m128i found = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(_mm_loadu_si128(at), wanted),
                         _mm_cmpeq_epi8(_mm_loadu_si128(at + 1), wanted)),
            _mm_or_si128(_mm_cmpeq_epi8(_mm_loadu_si128(at + 2), wanted),
                         _mm_cmpeq_epi8(_mm_loadu_si128(at + 3), wanted)));
        if (_mm_movemask_epi8(found) != 0)
            break;  // the loop below finds which
    }
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted));
        if (found != 0)
            return p + std::countr_zero(static_cast<unsigned>(found));
    }
#endif
    for (; p != end; ++p)
        if (*p == byte)
            return p;
    return end;
}

// What the reading side carries from one read to the next.
struct text_stream {
    report_source raw;
    bool ended = false;  // a 0x1A, or the end of the raw input, was met
};

// One read of the input up to its first 0x1A.
read_result read_text_stream(text_stream& stream, char* buffer, std::size_t size) {
    if (stream.ended)
        return {};
    read_result got = stream.raw.read(buffer, size);
    if (got.error != 0)
        return got;
    const char* const end = buffer + got.size;
    const char* const stop = find_byte(buffer, end, end_of_file_byte);
    if (got.size == 0 || stop != end) {
        stream.ended = true;
        got.size = static_cast<std::size_t>(stop - buffer);
    }
    return got;
}

// Puts out a line-feed at text[at], with a CR before it unless one is there.
// Returns how many bytes it put out.
std::size_t put_line_feed(std::string_view text, std::size_t at, bool after_cr, char* out) {
    const bool has_cr = at != 0 ? text[at - 1] == '\r' : after_cr;
    if (!has_cr)
        *out++ = '\r';
    *out = '\n';
    return has_cr ? 1 : 2;
}

// The bulk of expand_line_ends: sixteen bytes at a time, each copied whole
// and the line-feed in it, if any, put out after the bytes before it.  A line
// costs about as much as copying it.  Stops where fewer than sixteen bytes of
// text, or fewer than 32 of room, are left; the caller does the rest.
expansion expand_sixteen_at_a_time(std::string_view text, bool after_cr, char* out,
                                   std::size_t room) {
    expansion done;
#if defined(__SSE2__)
    const __m128i line_feeds = _mm_set1_epi8('\n');
    while (text.size() - done.taken >= 16 && room - done.put >= 32) {
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + done.taken));
        // All sixteen are stored; those after a line-feed are stored again
        // in their place by the next round.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done.put), bytes);
        const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, line_feeds));
        if (found == 0) {
            done.taken += 16;
            done.put += 16;
            continue;
        }
        const auto before =
            static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(found)));
        done.taken += before;
        done.put += before;
        done.put += put_line_feed(text, done.taken, after_cr, out + done.put);
        ++done.taken;
    }
#else
    (void)text, (void)after_cr, (void)out, (void)room;
#endif
    return done;
}

}  // namespace

report_source text_stream_source(report_source raw) {
    report_source source;
    source.may_wait = raw.may_wait;
    auto stream = std::make_shared<text_stream>();
    stream->raw = std::move(raw);
    source.read = [stream](char* buffer, std::size_t size) {
        return read_text_stream(*stream, buffer, size);
    };
    return source;
}

expansion expand_line_ends(std::string_view text, bool after_cr, char* out, std::size_t room) {
    expansion done = expand_sixteen_at_a_time(text, after_cr, out, room);
    const char* const end = text.data() + text.size();
    while (done.taken != text.size()) {
        // The search stops where the room does: a caller expanding a long
        // line through a small buffer calls again for every buffer's worth,
        // and a search to the line's end each time would cost its square.
        const char* const rest = text.data() + done.taken;
        const char* const stop =
            rest + std::min(static_cast<std::size_t>(end - rest), room - done.put);
        const char* const lf = find_byte(rest, stop, '\n');
        const auto run = static_cast<std::size_t>(lf - rest);
        std::memcpy(out + done.put, rest, run);
        done.put += run;
        done.taken += run;
        if (lf == stop)
            break;  // the text, or the room, has run out
        const bool has_cr = done.taken != 0 ? text[done.taken - 1] == '\r' : after_cr;
        if (room - done.put < (has_cr ? 1u : 2u))
            break;
        done.put += put_line_feed(text, done.taken, after_cr, out + done.put);
        ++done.taken;
    }
    return done;
}
