#include "byte_scan.hpp"

#include <bit>

#ifdef REPORT_FILTER_SSE2
#include <emmintrin.h>
#endif

#ifdef REPORT_FILTER_AVX2
#include <immintrin.h>
#endif

// The byte looked for is usually rare (a 0x1A nearly never comes, a
// line-feed once a line), so each version first tests four vectors at once
// and only then finds which byte it was.

namespace {

// Returns the first `byte` in [p, end), or end, one byte at a time.
const char* find_byte_portable(const char* p, const char* end, char byte) {
    for (; p != end; ++p)
        if (*p == byte)
            return p;
    return end;
}

#ifdef REPORT_FILTER_SSE2
// With SSE2 (every x86-64, and the 32-bit Windows build): 64 bytes at a time
// where the byte is not, then 16, then one by one.
const char* find_byte_sse2(const char* begin, const char* end, char byte) {
    const char* p = begin;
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
    return find_byte_portable(p, end, byte);
}
#endif

#ifdef REPORT_FILTER_AVX2
// With AVX2: 128 bytes at a time where the byte is not, then 32, then the
// SSE2 version for the last few.
__attribute__((target("avx2"))) const char* find_byte_avx2(const char* begin, const char* end,
                                                           char byte) {
    const char* p = begin;
    const __m256i wanted = _mm256_set1_epi8(byte);
    for (; end - p >= 128; p += 128) {
        const auto* at = reinterpret_cast<const __m256i*>(p);
        const __m256i found = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(at), wanted),
                            _mm256_cmpeq_epi8(_mm256_loadu_si256(at + 1), wanted)),
            _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(at + 2), wanted),
                            _mm256_cmpeq_epi8(_mm256_loadu_si256(at + 3), wanted)));
        if (!_mm256_testz_si256(found, found))
            break;  // the loop below finds which
    }
    for (; end - p >= 32; p += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const auto found =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, wanted)));
        if (found != 0)
            return p + std::countr_zero(found);
    }
    return find_byte_sse2(p, end, byte);
}
#endif

}  // namespace

const char* find_byte_with(vector_version version, const char* begin, const char* end, char byte) {
    switch (version) {
    case vector_version::portable:
        break;
    case vector_version::sse2:
#ifdef REPORT_FILTER_SSE2
        return find_byte_sse2(begin, end, byte);
#else
        break;
#endif
    case vector_version::avx2:
#if defined(REPORT_FILTER_SSE2) && defined(REPORT_FILTER_AVX2)
        return find_byte_avx2(begin, end, byte);
#else
        break;
#endif
    }
    return find_byte_portable(begin, end, byte);
}
