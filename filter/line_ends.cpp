#include "line_ends.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "byte_scan.hpp"

#ifdef REPORT_FILTER_SSE2
#include <emmintrin.h>
#endif

#ifdef REPORT_FILTER_AVX2
#include <immintrin.h>
#endif

// A report written on Windows ends every line in CR LF, so there the
// expansion finds no line-feed to change, and its steps are wide copies that
// look for line-feeds without a CR as they go; the scan for the next
// line-feed is byte_scan's, and only the short runs of the scalar tail are
// copied with memcpy.

namespace {

// The rest of an expansion, a line-feed at a time, from `done` on: the run
// of units before the next line-feed copied as bytes, `width` a unit (the
// last unit perhaps shorter), then the line-feed, with the CR unit `cr`
// before it unless a CR is there.  For 8-bit text the units are the bytes.
// The search stops where the room does: a caller expanding a long line
// through a small buffer calls again for every buffer's worth, and a search
// to the line's end each time would cost its square.
expansion expand_rest(vector_version version, std::string_view units, std::string_view bytes,
                      std::size_t width, const char* cr, bool after_cr, char* out,
                      std::size_t room, expansion done) {
    const char* const end = units.data() + units.size();
    while (done.taken != units.size()) {
        const char* const rest = units.data() + done.taken;
        const char* const stop =
            rest + std::min(static_cast<std::size_t>(end - rest), (room - done.put) / width);
        const char* const lf = find_byte_with(version, rest, stop, '\n');
        const auto run = static_cast<std::size_t>(lf - rest);
        const std::size_t from = width * done.taken;
        const std::size_t size = std::min(width * run, bytes.size() - from);
        std::memcpy(out + done.put, bytes.data() + from, size);
        done.put += size;
        done.taken += run;
        if (lf == stop)
            break;  // the text, or the room, has run out
        const bool has_cr = done.taken != 0 ? units[done.taken - 1] == '\r' : after_cr;
        if (room - done.put < (has_cr ? 1 : 2) * width)
            break;
        if (!has_cr) {
            std::memcpy(out + done.put, cr, width);
            done.put += width;
        }
        std::memcpy(out + done.put, bytes.data() + width * done.taken, width);
        done.put += width;
        ++done.taken;
    }
    return done;
}

// Takes the bytes of the text from done.taken, `width` of them at most,
// which a step has already stored at out + done.put, as far as the first
// line-feed without a CR before it: bit i of `bare` is set where the byte at
// done.taken + i is such a line-feed.  That line-feed goes out after a CR,
// in place of the bytes stored after it, and the next step starts past it.
// With no such line-feed all `width` bytes are taken as stored.
void take_stored(expansion& done, std::uint64_t bare, std::size_t width, char* out) {
    if (bare == 0) {
        done.taken += width;
        done.put += width;
        return;
    }
    const auto before = static_cast<std::size_t>(std::countr_zero(bare));
    done.taken += before + 1;
    done.put += before;
    out[done.put] = '\r';
    out[done.put + 1] = '\n';
    done.put += 2;
}

// Returns the line-feeds without a CR before them among the bytes from
// text[at], given as bits: `line_feeds` and `crs` mark where those bytes are
// line-feeds and CRs, bit i for text[at + i].
std::uint64_t bare_line_feeds(std::uint64_t line_feeds, std::uint64_t crs, std::string_view text,
                              std::size_t at, bool after_cr) {
    const bool cr_before = at != 0 ? text[at - 1] == '\r' : after_cr;
    return line_feeds & ~(crs << 1 | static_cast<std::uint64_t>(cr_before));
}

// take_stored for a step of 32 UTF-16 units, which a step has stored as 64
// bytes at out + done.put from `from`: taken up to the first line-feed unit
// without a CR unit before it (bit i of `bare` for the unit done.taken + i),
// which then goes out after the CR unit `cr`.
void take_stored_units(expansion& done, std::uint64_t bare, const char* cr, const char* from,
                       char* out) {
    if (bare == 0) {
        done.taken += 32;
        done.put += 64;
        return;
    }
    const auto before = static_cast<std::size_t>(std::countr_zero(bare));
    done.taken += before + 1;
    done.put += 2 * before;
    std::memcpy(out + done.put, cr, 2);
    std::memcpy(out + done.put + 2, from + 2 * before, 2);
    done.put += 4;
}

#ifdef REPORT_FILTER_SSE2
// Returns the bytes of `bytes` that equal `byte`, as bits.
std::uint64_t bits_sse2(__m128i bytes, char byte) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))));
}

// The bulk of the expansion with SSE2, from `done` on: the text 64 bytes a
// step, then 16, each step's bytes stored whole and taken up to the first
// line-feed without a CR before it.  Stops where fewer than a step's bytes
// of text, or fewer than a step's and one of room, are left, so it never
// looks at bytes that the room could not take; the caller does the rest.
expansion expand_sse2(std::string_view text, bool after_cr, char* out, std::size_t room,
                      expansion done) {
    while (text.size() - done.taken >= 64 && room - done.put >= 64 + 1) {
        const char* const from = text.data() + done.taken;
        char* const to = out + done.put;
        std::uint64_t line_feeds = 0;
        std::uint64_t crs = 0;
#pragma GCC unroll 4
        for (std::size_t i = 0; i < 64; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), bytes);
            line_feeds |= bits_sse2(bytes, '\n') << i;
            crs |= bits_sse2(bytes, '\r') << i;
        }
        take_stored(done, bare_line_feeds(line_feeds, crs, text, done.taken, after_cr), 64, out);
    }
    while (text.size() - done.taken >= 16 && room - done.put >= 16 + 1) {
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + done.taken));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done.put), bytes);
        take_stored(done,
                    bare_line_feeds(bits_sse2(bytes, '\n'), bits_sse2(bytes, '\r'), text,
                                    done.taken, after_cr),
                    16, out);
    }
    return done;
}
#endif

#ifdef REPORT_FILTER_SSE2
// The bulk of the expansion of UTF-16 units with SSE2, from `done` on: 32
// units a step, their 64 bytes stored whole and taken up to the first
// line-feed unit without a CR unit before it, which then goes out after a CR
// unit `cr`.  Stops where fewer than a step's units or bytes, or fewer than
// a step's bytes and a CR unit of room, are left; the caller does the rest.
expansion expand_units_sse2(std::string_view units, std::string_view bytes, const char* cr,
                            bool after_cr, char* out, std::size_t room, expansion done) {
    while (units.size() - done.taken >= 32 && bytes.size() - 2 * done.taken >= 64 &&
           room - done.put >= 64 + 2) {
        const char* const from = bytes.data() + 2 * done.taken;
        char* const to = out + done.put;
#pragma GCC unroll 4
        for (std::size_t i = 0; i < 64; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
        const auto* at = reinterpret_cast<const __m128i*>(units.data() + done.taken);
        const __m128i low = _mm_loadu_si128(at);
        const __m128i high = _mm_loadu_si128(at + 1);
        const std::uint64_t line_feeds = bits_sse2(low, '\n') | bits_sse2(high, '\n') << 16;
        const std::uint64_t crs = bits_sse2(low, '\r') | bits_sse2(high, '\r') << 16;
        take_stored_units(done, bare_line_feeds(line_feeds, crs, units, done.taken, after_cr), cr,
                          from, out);
    }
    return done;
}
#endif

#ifdef REPORT_FILTER_AVX2
// bits_sse2 for 32 bytes, with AVX2.
__attribute__((target("avx2"))) std::uint64_t bits_avx2(__m256i bytes, char byte) {
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(byte))));
}

// The 64-byte steps of expand_sse2 in two 32-byte vectors, with AVX2.
__attribute__((target("avx2"))) expansion expand_avx2(std::string_view text, bool after_cr,
                                                      char* out, std::size_t room,
                                                      expansion done) {
    while (text.size() - done.taken >= 64 && room - done.put >= 64 + 1) {
        const auto* from = reinterpret_cast<const __m256i*>(text.data() + done.taken);
        auto* to = reinterpret_cast<__m256i*>(out + done.put);
        const __m256i low = _mm256_loadu_si256(from);
        const __m256i high = _mm256_loadu_si256(from + 1);
        _mm256_storeu_si256(to, low);
        _mm256_storeu_si256(to + 1, high);
        const std::uint64_t line_feeds = bits_avx2(low, '\n') | bits_avx2(high, '\n') << 32;
        const std::uint64_t crs = bits_avx2(low, '\r') | bits_avx2(high, '\r') << 32;
        take_stored(done, bare_line_feeds(line_feeds, crs, text, done.taken, after_cr), 64, out);
    }
    return done;
}

// The steps of expand_units_sse2 with AVX2: the 32 units in one vector.
__attribute__((target("avx2"))) expansion expand_units_avx2(std::string_view units,
                                                            std::string_view bytes,
                                                            const char* cr, bool after_cr,
                                                            char* out, std::size_t room,
                                                            expansion done) {
    while (units.size() - done.taken >= 32 && bytes.size() - 2 * done.taken >= 64 &&
           room - done.put >= 64 + 2) {
        const char* const from = bytes.data() + 2 * done.taken;
        const auto* at = reinterpret_cast<const __m256i*>(from);
        auto* to = reinterpret_cast<__m256i*>(out + done.put);
        _mm256_storeu_si256(to, _mm256_loadu_si256(at));
        _mm256_storeu_si256(to + 1, _mm256_loadu_si256(at + 1));
        const __m256i narrowed =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units.data() + done.taken));
        take_stored_units(done,
                          bare_line_feeds(bits_avx2(narrowed, '\n'), bits_avx2(narrowed, '\r'),
                                          units, done.taken, after_cr),
                          cr, from, out);
    }
    return done;
}
#endif

}  // namespace

const char* find_end_of_file_byte_with(vector_version version, const char* begin,
                                       const char* end) {
    return find_byte_with(version, begin, end, end_of_file_byte);
}

// The vector version's steps, then the rest a line-feed at a time.
expansion expand_line_ends_with(vector_version version, std::string_view text, bool after_cr,
                                char* out, std::size_t room) {
    expansion done;
#ifdef REPORT_FILTER_AVX2
    if (version == vector_version::avx2)
        done = expand_avx2(text, after_cr, out, room, done);
#endif
#ifdef REPORT_FILTER_SSE2
    if (version != vector_version::portable)
        done = expand_sse2(text, after_cr, out, room, done);
#endif
    return expand_rest(version, text, text, 1, "\r", after_cr, out, room, done);
}

// The vector steps, then the rest a line-feed at a time.
expansion expand_unit_line_ends_with(vector_version version, std::string_view units,
                                     std::string_view bytes, text_encoding encoding,
                                     bool after_cr, char* out, std::size_t room) {
    const char* const cr = encoding == text_encoding::utf16_big_endian ? "\0\r" : "\r\0";
    expansion done;
    // A report written on Windows ends every line in CR LF: whole steps.
#ifdef REPORT_FILTER_AVX2
    if (version == vector_version::avx2)
        done = expand_units_avx2(units, bytes, cr, after_cr, out, room, done);
#endif
#ifdef REPORT_FILTER_SSE2
    if (version != vector_version::portable)
        done = expand_units_sse2(units, bytes, cr, after_cr, out, room, done);
#endif
    return expand_rest(version, units, bytes, 2, cr, after_cr, out, room, done);
}
