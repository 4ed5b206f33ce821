#include "text_encoding.hpp"

#include <cstdint>

#ifdef REPORT_FILTER_SSE2
#include <emmintrin.h>
#endif

#ifdef REPORT_FILTER_AVX2
#include <immintrin.h>
#endif

namespace {

// Returns the unit at `bytes` in the given byte order.
unsigned unit_at(const char* bytes, bool big_endian) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto second = static_cast<unsigned char>(bytes[1]);
    return big_endian ? (first << 8 | second) : (second << 8 | first);
}

void narrow_portable(const char* bytes, std::size_t count, bool big_endian, char* out) {
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<char>(narrowed_unit(unit_at(bytes + 2 * i, big_endian)));
}

#ifdef REPORT_FILTER_SSE2
// Returns eight units in little-endian order.
__m128i little_endian_sse2(__m128i units, bool big_endian) {
    return big_endian ? _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8)) : units;
}

// 16 units a step: two vectors of units packed into one of bytes.
void narrow_sse2(const char* bytes, std::size_t count, bool big_endian, char* out) {
    std::size_t i = 0;
    for (; count - i >= 16; i += 16) {
        const auto* at = reinterpret_cast<const __m128i*>(bytes + 2 * i);
        const __m128i low = little_endian_sse2(_mm_loadu_si128(at), big_endian);
        const __m128i high = little_endian_sse2(_mm_loadu_si128(at + 1), big_endian);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
    narrow_portable(bytes + 2 * i, count - i, big_endian, out + i);
}
#endif

#ifdef REPORT_FILTER_AVX2
__attribute__((target("avx2"))) __m256i little_endian_avx2(__m256i units, bool big_endian) {
    return big_endian ? _mm256_or_si256(_mm256_slli_epi16(units, 8), _mm256_srli_epi16(units, 8))
                      : units;
}

// 32 units a step.  The pack works within each 128-bit half, so the
// quarters are put back in order afterwards.
__attribute__((target("avx2"))) void narrow_avx2(const char* bytes, std::size_t count,
                                                 bool big_endian, char* out) {
    std::size_t i = 0;
    for (; count - i >= 32; i += 32) {
        const auto* at = reinterpret_cast<const __m256i*>(bytes + 2 * i);
        const __m256i low = little_endian_avx2(_mm256_loadu_si256(at), big_endian);
        const __m256i high = little_endian_avx2(_mm256_loadu_si256(at + 1), big_endian);
        const __m256i packed = _mm256_packus_epi16(low, high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permute4x64_epi64(packed, 0xD8));
    }
    narrow_sse2(bytes + 2 * i, count - i, big_endian, out + i);
}
#endif

}  // namespace

text_encoding encoding_of(unsigned char first, unsigned char second) {
    if (first == 0xFF && second == 0xFE)
        return text_encoding::utf16_little_endian;
    if (first == 0xFE && second == 0xFF)
        return text_encoding::utf16_big_endian;
    return text_encoding::eight_bit;
}

unsigned char narrowed_unit(unsigned unit) {
    if (unit >= 0x8000)
        return 0x00;
    return unit > 0xFF ? 0xFF : static_cast<unsigned char>(unit);
}

void narrow_units_with(vector_version version, const char* bytes, std::size_t count,
                       text_encoding encoding, char* out) {
    const bool big_endian = encoding == text_encoding::utf16_big_endian;
    switch (version) {
    case vector_version::portable:
        break;
    case vector_version::sse2:
#ifdef REPORT_FILTER_SSE2
        return narrow_sse2(bytes, count, big_endian, out);
#else
        break;
#endif
    case vector_version::avx2:
#if defined(REPORT_FILTER_SSE2) && defined(REPORT_FILTER_AVX2)
        return narrow_avx2(bytes, count, big_endian, out);
#else
        break;
#endif
    }
    narrow_portable(bytes, count, big_endian, out);
}
