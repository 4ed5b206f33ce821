// The one place that chooses among the tables of vector code this build
// holds (instruction_sets.hpp).  Every kernel (vector_kernels.hpp) is written
// once over a small vector type and built once per instruction set, each set
// in its own file with its own target, so that the program still runs on a
// processor that lacks the wider sets: the processor is asked once what it
// runs, and each pass then uses the table its options carry.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "vector_kernels.hpp"

// The tables this build holds and this processor runs, slowest first: their
// names are "portable", "sse2", "avx2", "avx512" and "neon".
std::span<const vector_kernels* const> available_kernels();

// The fastest of available_kernels(), asked of the processor once.
const vector_kernels& best_kernels();

// The available table called `name`, or nullptr.
const vector_kernels* kernels_named(std::string_view name);

// What an x86 processor says of itself that decides whether AVX-512 code may
// run: CPUID leaf 1's ECX, leaf 7's EBX, and XCR0, the register state that
// the system saves across a thread switch (0 where OSXSAVE says XGETBV is
// not there to ask).
struct x86_facts {
    std::uint32_t leaf1_ecx = 0;
    std::uint32_t leaf7_ebx = 0;
    std::uint64_t xcr0 = 0;
};

// Whether the AVX-512 table may run: the processor has AVX-512 F, BW and VL,
// and the system saves all of their registers (XCR0's SSE, AVX, opmask,
// upper-ZMM and high-ZMM state).  Without the last, a thread switch would
// lose the upper halves and the mask registers of a running kernel.
bool runs_avx512(const x86_facts& facts);
