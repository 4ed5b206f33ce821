// The NEON table: vectors of 16 bytes, on every 64-bit ARM processor, where
// NEON is part of the instruction set.  NEON has no instruction that gathers
// a vector's top bits into an integer, so `bits` weighs each byte by its bit
// and adds them pairwise; `any` asks for the largest byte instead.
#include "instruction_sets.hpp"

#ifdef REPORT_FILTER_NEON

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#define KERNEL_TARGET

namespace {

struct neon_vector {
    static constexpr std::size_t size = 16;
    uint8x16_t v;

    static neon_vector load(const char* p) {
        return {vld1q_u8(reinterpret_cast<const std::uint8_t*>(p))};
    }
    static void store(char* p, neon_vector x) { vst1q_u8(reinterpret_cast<std::uint8_t*>(p), x.v); }
    static neon_vector splat(char byte) { return {vdupq_n_u8(static_cast<std::uint8_t>(byte))}; }
    static neon_vector equal(neon_vector a, neon_vector b) { return {vceqq_u8(a.v, b.v)}; }
    static neon_vector either(neon_vector a, neon_vector b) { return {vorrq_u8(a.v, b.v)}; }
    static neon_vector both(neon_vector a, neon_vector b) { return {vandq_u8(a.v, b.v)}; }
    static bool any(neon_vector x) { return vmaxvq_u8(x.v) != 0; }
    static std::uint64_t bits(neon_vector x) {
        static constexpr std::uint8_t weights[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                     1, 2, 4, 8, 16, 32, 64, 128};
        // The top bit of each byte spread over the byte, then weighed.
        const uint8x16_t top = vreinterpretq_u8_s8(vshrq_n_s8(vreinterpretq_s8_u8(x.v), 7));
        uint8x16_t sums = vandq_u8(top, vld1q_u8(weights));
        sums = vpaddq_u8(sums, sums);
        sums = vpaddq_u8(sums, sums);
        sums = vpaddq_u8(sums, sums);
        return vgetq_lane_u16(vreinterpretq_u16_u8(sums), 0);
    }
    // The narrowing saturates signed units: from 0x8000 up they are negative.
    static neon_vector narrow(neon_vector low, neon_vector high) {
        return {vcombine_u8(vqmovun_s16(vreinterpretq_s16_u8(low.v)),
                            vqmovun_s16(vreinterpretq_s16_u8(high.v)))};
    }
    static neon_vector swap_unit_bytes(neon_vector x) { return {vrev16q_u8(x.v)}; }
};

}  // namespace

#include "kernel_steps.hpp"

extern const vector_kernels neon_kernels = kernels_over<neon_vector>("neon");

#endif
