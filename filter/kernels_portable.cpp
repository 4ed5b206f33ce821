// The portable table, for any processor: a vector is eight bytes in a 64-bit
// integer, compared and masked with integer arithmetic.
#include "instruction_sets.hpp"
#include "text_encoding.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#define KERNEL_TARGET

namespace {

struct portable_vector {
    static constexpr std::size_t size = 8;
    std::uint64_t v;  // byte i of the vector in bits 8 i to 8 i + 7

    static constexpr std::uint64_t low_bits = 0x0101010101010101;
    static constexpr std::uint64_t high_bits = 0x8080808080808080;

    // Byte i of memory is byte i of the vector whatever the processor's byte
    // order; on a little-endian one the loops are one load and one store.
    static portable_vector load(const char* p) {
        std::uint64_t v = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&v, p, size);
        } else {
            for (std::size_t i = 0; i < size; ++i)
                v |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        }
        return {v};
    }
    static void store(char* p, portable_vector x) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(p, &x.v, size);
        } else {
            for (std::size_t i = 0; i < size; ++i)
                p[i] = static_cast<char>(x.v >> (8 * i));
        }
    }
    static portable_vector splat(char byte) {
        return {low_bits * static_cast<unsigned char>(byte)};
    }
    // The top bit alone of each equal byte, which is all that the kernels
    // look at.  Exact in every byte: no carry crosses from one byte into the
    // next.
    static portable_vector equal(portable_vector a, portable_vector b) {
        const std::uint64_t differ = a.v ^ b.v;
        const std::uint64_t nonzero = (((differ & ~high_bits) + ~high_bits) | differ) & high_bits;
        return {nonzero ^ high_bits};
    }
    static portable_vector either(portable_vector a, portable_vector b) { return {a.v | b.v}; }
    static portable_vector both(portable_vector a, portable_vector b) { return {a.v & b.v}; }
    static bool any(portable_vector x) { return x.v != 0; }
    // The multiplication moves the top bit of byte i to bit 56 + i, and
    // nothing else there: no two of its partial products meet.
    static std::uint64_t bits(portable_vector x) {
        return ((x.v >> 7) & low_bits) * 0x0102040810204080 >> 56;
    }
    static portable_vector narrow(portable_vector low, portable_vector high) {
        std::uint64_t narrowed = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint64_t units = i < size / 2 ? low.v : high.v;
            const auto unit = static_cast<unsigned>(units >> (16 * (i % (size / 2))) & 0xFFFF);
            narrowed |= std::uint64_t{narrowed_unit(unit)} << (8 * i);
        }
        return {narrowed};
    }
    static portable_vector swap_unit_bytes(portable_vector x) {
        constexpr std::uint64_t even = 0x00FF00FF00FF00FF;
        return {(x.v & even) << 8 | (x.v >> 8 & even)};
    }
};

}  // namespace

#include "kernel_steps.hpp"

extern const vector_kernels portable_kernels = kernels_over<portable_vector>("portable");
