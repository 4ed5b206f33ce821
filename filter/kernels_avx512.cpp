// The AVX-512 table: vectors of 64 bytes, on x86 processors that run
// AVX-512 F, BW and VL and whose system saves their registers
// (kernel_choice.cpp asks both before choosing it).  A vector is a whole
// window of the heading search, and the compares give mask registers
// directly, so that a window's tests end in one branch on a mask instead of
// a gathering of top bits.  Every function carries a target attribute, as in
// the AVX2 table and for the same reason; on Windows the aligned moves of
// 64-byte registers are made unaligned as the AVX2 table's are
// (cmake/mingw-w64-common.cmake), and CI checks that none is left.
#include "instruction_sets.hpp"

#ifdef REPORT_FILTER_AVX512

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#define KERNEL_TARGET __attribute__((target("avx512f,avx512bw,avx512vl")))

namespace {

// A compare's result: bit i for byte i.
struct avx512_mask {
    __mmask64 m;
};

struct avx512_vector {
    static constexpr std::size_t size = 64;
    __m512i v;

    static KERNEL_TARGET avx512_vector load(const char* p) { return {_mm512_loadu_si512(p)}; }
    // A masked load, which reads nothing of the upper half.
    static KERNEL_TARGET avx512_vector load_half(const char* p) {
        return {_mm512_maskz_loadu_epi8(0xFFFF'FFFF, p)};
    }
    static KERNEL_TARGET void store(char* p, avx512_vector x) { _mm512_storeu_si512(p, x.v); }
    static KERNEL_TARGET avx512_vector splat(char byte) { return {_mm512_set1_epi8(byte)}; }
    static KERNEL_TARGET avx512_mask equal(avx512_vector a, avx512_vector b) {
        return {_mm512_cmpeq_epi8_mask(a.v, b.v)};
    }
    static KERNEL_TARGET avx512_mask either(avx512_mask a, avx512_mask b) { return {a.m | b.m}; }
    static KERNEL_TARGET avx512_mask both(avx512_mask a, avx512_mask b) { return {a.m & b.m}; }
    static KERNEL_TARGET bool any(avx512_mask x) { return x.m != 0; }
    static KERNEL_TARGET std::uint64_t bits(avx512_mask x) { return x.m; }
    // The pack works within each 128-bit quarter, so the quarters' halves
    // are put back in order afterwards (with a mask of all eight: GCC 12
    // warns of the unmasked form's undefined source).
    static KERNEL_TARGET avx512_vector narrow(avx512_vector low, avx512_vector high) {
        const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
        return {_mm512_maskz_permutexvar_epi64(0xFF, order, _mm512_packus_epi16(low.v, high.v))};
    }
    static KERNEL_TARGET avx512_vector swap_unit_bytes(avx512_vector x) {
        return {_mm512_or_si512(_mm512_slli_epi16(x.v, 8), _mm512_srli_epi16(x.v, 8))};
    }
};

}  // namespace

#include "kernel_steps.hpp"

extern const vector_kernels avx512_kernels = kernels_over<avx512_vector>("avx512");

#endif
