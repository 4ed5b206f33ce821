// The AVX2 table: vectors of 32 bytes, on x86 processors that run AVX2.
// Every function here carries a target attribute, rather than the file a
// flag, so that nothing built for AVX2, not even a copy of a library
// function, can be called on a processor without it; kernel_choice.cpp asks the
// processor before choosing this table.  On Windows GCC does not align the
// stack to the 32 bytes that a spilled register's aligned move needs, so the
// Windows builds encode every aligned vector move as its unaligned twin
// (cmake/mingw-w64-common.cmake), and CI checks that none is left
// (.ci/windows).
#include "instruction_sets.hpp"

#ifdef REPORT_FILTER_AVX2

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#define KERNEL_TARGET __attribute__((target("avx2")))

namespace {

struct avx2_vector {
    static constexpr std::size_t size = 32;
    __m256i v;

    static KERNEL_TARGET avx2_vector load(const char* p) {
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
    }
    static KERNEL_TARGET void store(char* p, avx2_vector x) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x.v);
    }
    static KERNEL_TARGET avx2_vector splat(char byte) { return {_mm256_set1_epi8(byte)}; }
    static KERNEL_TARGET avx2_vector equal(avx2_vector a, avx2_vector b) {
        return {_mm256_cmpeq_epi8(a.v, b.v)};
    }
    static KERNEL_TARGET avx2_vector either(avx2_vector a, avx2_vector b) {
        return {_mm256_or_si256(a.v, b.v)};
    }
    static KERNEL_TARGET avx2_vector both(avx2_vector a, avx2_vector b) {
        return {_mm256_and_si256(a.v, b.v)};
    }
    static KERNEL_TARGET bool any(avx2_vector x) { return !_mm256_testz_si256(x.v, x.v); }
    static KERNEL_TARGET std::uint64_t bits(avx2_vector x) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(x.v));
    }
    // The pack works within each 128-bit half, so the quarters are put back
    // in order afterwards.
    static KERNEL_TARGET avx2_vector narrow(avx2_vector low, avx2_vector high) {
        return {_mm256_permute4x64_epi64(_mm256_packus_epi16(low.v, high.v), 0xD8)};
    }
    static KERNEL_TARGET avx2_vector swap_unit_bytes(avx2_vector x) {
        return {_mm256_or_si256(_mm256_slli_epi16(x.v, 8), _mm256_srli_epi16(x.v, 8))};
    }
};

}  // namespace

#include "kernel_steps.hpp"

extern const vector_kernels avx2_kernels = kernels_over<avx2_vector>("avx2");

#endif
