// The SSE2 table: vectors of 16 bytes, on every x86-64 and on x86 built with
// -msse2 (the 32-bit Windows build), with no attribute: the whole build may
// assume SSE2.
#include "instruction_sets.hpp"

#ifdef REPORT_FILTER_SSE2

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#define KERNEL_TARGET

namespace {

struct sse2_vector {
    static constexpr std::size_t size = 16;
    __m128i v;

    static sse2_vector load(const char* p) {
        return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
    }
    static void store(char* p, sse2_vector x) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x.v);
    }
    static sse2_vector splat(char byte) { return {_mm_set1_epi8(byte)}; }
    static sse2_vector equal(sse2_vector a, sse2_vector b) { return {_mm_cmpeq_epi8(a.v, b.v)}; }
    static sse2_vector either(sse2_vector a, sse2_vector b) { return {_mm_or_si128(a.v, b.v)}; }
    static sse2_vector both(sse2_vector a, sse2_vector b) { return {_mm_and_si128(a.v, b.v)}; }
    static bool any(sse2_vector x) { return _mm_movemask_epi8(x.v) != 0; }
    static std::uint64_t bits(sse2_vector x) {
        return static_cast<unsigned>(_mm_movemask_epi8(x.v));
    }
    // The pack saturates signed units: from 0x8000 up they are negative.
    static sse2_vector narrow(sse2_vector low, sse2_vector high) {
        return {_mm_packus_epi16(low.v, high.v)};
    }
    static sse2_vector swap_unit_bytes(sse2_vector x) {
        return {_mm_or_si128(_mm_slli_epi16(x.v, 8), _mm_srli_epi16(x.v, 8))};
    }
};

}  // namespace

#include "kernel_steps.hpp"

extern const vector_kernels sse2_kernels = kernels_over<sse2_vector>("sse2");

#endif
