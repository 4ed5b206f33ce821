#include "heading_search.hpp"

#include "headings.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

// Every version does the same steps over each window of 64 positions.  A
// first test asks whether any of them holds the first letter of a heading,
// "C" or "A", which passes over numeric tables quickly.  If one does, a
// coarse test marks the positions where three bytes of some heading are in
// place: its first and its last, which text that looks like a heading but is
// cut short at either end fails, and its 20th ("I" of SOUNDING, "L" of
// PROFILE, "I" of RESISTIVITIES).  Only at a marked position are the
// headings compared whole.  In text full of capitals and near misses of the
// headings, marks are still rare, so the cost is that of the two tests, as
// many positions at a time as the processor's vectors hold.

#ifdef REPORT_FILTER_SSE2
#include <emmintrin.h>
#endif

// AVX2 code is built with a target attribute and chosen at run time, so the
// program still runs on a processor without it.  On Windows too: GCC there
// does not align the stack to the 32 bytes that a spilled AVX register's
// aligned move needs, so the Windows builds are assembled with every aligned
// vector move encoded as its unaligned twin (cmake/mingw-w64-common.cmake),
// and CI checks that none is left (.ci/windows).
#ifdef REPORT_FILTER_AVX2
#include <immintrin.h>
#endif

namespace {

constexpr std::size_t sounding_last = sounding_heading.size() - 1;
constexpr std::size_t profile_last = profile_heading.size() - 1;
constexpr std::size_t resistivity_last = resistivity_heading.size() - 1;
// The byte tested between the first and the last: at the same position in
// all three headings, so that one load serves them all.  Chosen by
// measurement, see bench/README.md.
constexpr std::size_t middle = 19;
// How far past a position the coarse test looks.
constexpr std::size_t lookahead = sounding_last;
// Positions given the first-letter test at once.
constexpr std::size_t window = 64;

// Whether one of the three headings starts at p; end bounds the text.
bool heading_starts_at(const char* p, const char* end) {
    const std::string_view rest(p, static_cast<std::size_t>(end - p));
    return rest.starts_with(sounding_heading) || rest.starts_with(profile_heading) ||
           rest.starts_with(resistivity_heading);
}

// Returns where the first heading in [p, end) starts, or end, comparing at
// each position in turn: for the few positions at the end of a range that
// are too close to it for a whole vector's coarse test.
const char* find_heading_one_by_one(const char* p, const char* end) {
    for (; p != end; ++p)
        if (heading_starts_at(p, end))
            return p;
    return end;
}

// Positions where a heading may start: bit i of `marks` stands for at + i.
// No marks: the coarse test stopped at `at`, too close to the end for
// another vector.
struct marked_positions {
    const char* at;
    std::uint32_t marks;
};

// Returns the first marked position of `found` that a heading really starts
// at, or nullptr.
const char* first_heading_marked(const marked_positions& found, const char* end) {
    for (std::uint32_t marks = found.marks; marks != 0; marks &= marks - 1) {
        const char* p = found.at + std::countr_zero(marks);
        if (heading_starts_at(p, end))
            return p;
    }
    return nullptr;
}

// Returns where the first heading in [begin, end) starts, or end, with the
// coarse test `mark`, which tests `width` positions at a time and returns the
// first `width` positions from p that hold a mark.
template <std::size_t width, marked_positions (*mark)(const char*, const char*)>
const char* find_heading_by_vectors(const char* begin, const char* end) {
    const char* p = begin;
    for (;;) {
        const marked_positions found = mark(p, end);
        if (found.marks == 0)
            return find_heading_one_by_one(found.at, end);
        if (const char* heading = first_heading_marked(found, end))
            return heading;
        p = found.at + width;
    }
}

// The portable version: plain loops over a window, which GCC and Clang
// compile to vector compares where they can.

// Whether `p[at]` holds the byte of `text` at `offset`: 1 or 0, a number
// rather than a bool because the tests below combine them arithmetically.
unsigned char holds(const unsigned char* p, std::size_t at, std::string_view text,
                    std::size_t offset) {
    return p[at + offset] == static_cast<unsigned char>(text[offset]);
}

// Whether the three bytes tested for some heading are in place at p[at].
// Reads p[at .. at + lookahead].  Bitwise operators, not logical ones, so
// that there is no branch to stop the loop below from vectorising.
bool probe_matches(const unsigned char* p, std::size_t at) {
    const unsigned char components = holds(p, at, sounding_heading, 0);
    return (components & holds(p, at, sounding_heading, middle) &
            holds(p, at, sounding_heading, sounding_last)) |
           (components & holds(p, at, profile_heading, middle) &
            holds(p, at, profile_heading, profile_last)) |
           (holds(p, at, resistivity_heading, 0) &
            holds(p, at, resistivity_heading, middle) &
            holds(p, at, resistivity_heading, resistivity_last));
}

// Returns how many of the `window` positions from p hold the first letter of
// a heading.  A third of the cost of mark_candidates, and enough to pass over
// the windows of a numeric table, which hold neither "C" nor "A".
std::size_t count_first_letters(const unsigned char* p) {
    unsigned char count = 0;  // at most window, so a byte holds it
    for (std::size_t i = 0; i < window; ++i)
        count = static_cast<unsigned char>(count + (holds(p, i, sounding_heading, 0) |
                                                     holds(p, i, resistivity_heading, 0)));
    return count;
}

// Marks in `candidates` with a 1 each of the `window` positions from p where
// a heading may start.  Returns how many there are.  Reads p[0 .. window +
// lookahead).  The loop has no early exit, and it counts in bytes rather than
// or-ing flags, which lets GCC and Clang alike compile it to vector compares.
std::size_t mark_candidates(const unsigned char* p, unsigned char (&candidates)[window]) {
    unsigned char count = 0;  // at most window, so a byte holds it
    for (std::size_t i = 0; i < window; ++i) {
        candidates[i] = probe_matches(p, i);
        count = static_cast<unsigned char>(count + candidates[i]);
    }
    return count;
}

// Returns the first marked position at or after `from`, or window.  Marks
// are few, and memchr skips the positions between them faster than a loop.
std::size_t next_candidate(const unsigned char (&candidates)[window], std::size_t from) {
    const void* mark = std::memchr(candidates + from, 1, window - from);
    return mark != nullptr
               ? static_cast<std::size_t>(static_cast<const unsigned char*>(mark) - candidates)
               : window;
}

// Returns where the first heading in [begin, end) starts, or end, in plain
// C++: a first-letter pass, then the three-byte probe, over each window.
const char* find_heading_portable(const char* begin, const char* end) {
    const char* p = begin;
    unsigned char candidates[window];
    while (static_cast<std::size_t>(end - p) >= window + lookahead) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(p);
        if (count_first_letters(bytes) != 0 && mark_candidates(bytes, candidates) != 0) {
            for (std::size_t i = next_candidate(candidates, 0); i != window;
                 i = next_candidate(candidates, i + 1))
                if (heading_starts_at(p + i, end))
                    return p + i;
        }
        p += window;
    }
    return find_heading_one_by_one(p, end);
}

// The vector versions.  On text full of capitals the first-letter test
// nearly always passes, but costs little: the probe's loads then find the
// window's bytes in the cache.  Their short loops over a window are unrolled
// by a pragma: GCC 12 at -O2 keeps them as loops, at half the speed.

#ifdef REPORT_FILTER_SSE2
// Returns the 16 bytes from p.
__m128i load_sse2(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Whether any of the `window` positions from p holds the first letter of a
// heading ("C" of both COMPONENTS headings, "A" of APPARENT).
bool first_letters_sse2(const char* p) {
    __m128i found = _mm_setzero_si128();
#pragma GCC unroll 4
    for (std::size_t i = 0; i < window; i += 16) {
        const __m128i bytes = load_sse2(p + i);
        found = _mm_or_si128(found,
                             _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(sounding_heading[0])),
                                          _mm_cmpeq_epi8(bytes,
                                                         _mm_set1_epi8(resistivity_heading[0]))));
    }
    return _mm_movemask_epi8(found) != 0;
}

// Marks the positions of the 16 from p where `heading` has its byte at
// `offset`: all ones in those bytes of the result.
__m128i holds_sse2(const char* p, std::string_view heading, std::size_t offset) {
    return _mm_cmpeq_epi8(load_sse2(p + offset), _mm_set1_epi8(heading[offset]));
}

// Marks the positions of the 16 from p where the three tested bytes of
// `heading` are in place.
__m128i probe_sse2(const char* p, std::string_view heading) {
    return _mm_and_si128(_mm_and_si128(holds_sse2(p, heading, 0),
                                       holds_sse2(p, heading, middle)),
                         holds_sse2(p, heading, heading.size() - 1));
}

// Returns the positions of the 16 from p where a heading may start, as bits.
std::uint32_t marks_sse2(const char* p) {
    const __m128i marked = _mm_or_si128(
        _mm_or_si128(probe_sse2(p, sounding_heading), probe_sse2(p, profile_heading)),
        probe_sse2(p, resistivity_heading));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(marked));
}

// Returns the first 16 positions from p, in steps of 16, that hold a mark,
// tested as long as their bytes and the 28 after them lie before end; or no
// marks where that stops.
marked_positions mark_sse2(const char* p, const char* end) {
    constexpr std::size_t width = 16;
    for (; static_cast<std::size_t>(end - p) >= window + lookahead; p += window) {
        if (!first_letters_sse2(p))
            continue;
#pragma GCC unroll 4
        for (std::size_t i = 0; i < window; i += width)
            if (const std::uint32_t marks = marks_sse2(p + i))
                return {p + i, marks};
    }
    for (; static_cast<std::size_t>(end - p) >= width + lookahead; p += width)
        if (const std::uint32_t marks = marks_sse2(p))
            return {p, marks};
    return {p, 0};
}
#endif

#ifdef REPORT_FILTER_AVX2
// load_sse2 to mark_sse2 for 32 positions at a time, with AVX2.

__attribute__((target("avx2"))) __m256i load_avx2(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) bool first_letters_avx2(const char* p) {
    __m256i found = _mm256_setzero_si256();
#pragma GCC unroll 2
    for (std::size_t i = 0; i < window; i += 32) {
        const __m256i bytes = load_avx2(p + i);
        found = _mm256_or_si256(
            found, _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(sounding_heading[0])),
                                   _mm256_cmpeq_epi8(bytes,
                                                     _mm256_set1_epi8(resistivity_heading[0]))));
    }
    return !_mm256_testz_si256(found, found);
}

__attribute__((target("avx2"))) __m256i holds_avx2(const char* p, std::string_view heading,
                                                   std::size_t offset) {
    return _mm256_cmpeq_epi8(load_avx2(p + offset), _mm256_set1_epi8(heading[offset]));
}

__attribute__((target("avx2"))) __m256i probe_avx2(const char* p, std::string_view heading) {
    return _mm256_and_si256(_mm256_and_si256(holds_avx2(p, heading, 0),
                                             holds_avx2(p, heading, middle)),
                            holds_avx2(p, heading, heading.size() - 1));
}

__attribute__((target("avx2"))) std::uint32_t marks_avx2(const char* p) {
    const __m256i marked = _mm256_or_si256(
        _mm256_or_si256(probe_avx2(p, sounding_heading), probe_avx2(p, profile_heading)),
        probe_avx2(p, resistivity_heading));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(marked));
}

__attribute__((target("avx2"))) marked_positions mark_avx2(const char* p, const char* end) {
    constexpr std::size_t width = 32;
    for (; static_cast<std::size_t>(end - p) >= window + lookahead; p += window) {
        if (!first_letters_avx2(p))
            continue;
#pragma GCC unroll 2
        for (std::size_t i = 0; i < window; i += width)
            if (const std::uint32_t marks = marks_avx2(p + i))
                return {p + i, marks};
    }
    for (; static_cast<std::size_t>(end - p) >= width + lookahead; p += width)
        if (const std::uint32_t marks = marks_avx2(p))
            return {p, marks};
    return {p, 0};
}

#endif

}  // namespace

const char* find_heading_with(vector_version search, const char* begin, const char* end) {
    switch (search) {
    case vector_version::portable:
        break;
    case vector_version::sse2:
#ifdef REPORT_FILTER_SSE2
        return find_heading_by_vectors<16, mark_sse2>(begin, end);
#else
        break;
#endif
    case vector_version::avx2:
#ifdef REPORT_FILTER_AVX2
        return find_heading_by_vectors<32, mark_avx2>(begin, end);
#else
        break;
#endif
    }
    return find_heading_portable(begin, end);
}
