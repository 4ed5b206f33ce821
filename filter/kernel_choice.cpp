#include "kernel_choice.hpp"

#include <array>
#include <cstddef>

#include "instruction_sets.hpp"

#if defined(REPORT_FILTER_AVX2) || defined(REPORT_FILTER_AVX512)
#include <cpuid.h>
#endif

extern const vector_kernels portable_kernels;
#ifdef REPORT_FILTER_SSE2
extern const vector_kernels sse2_kernels;
#endif
#ifdef REPORT_FILTER_AVX2
extern const vector_kernels avx2_kernels;
#endif
#ifdef REPORT_FILTER_AVX512
extern const vector_kernels avx512_kernels;
#endif
#ifdef REPORT_FILTER_NEON
extern const vector_kernels neon_kernels;
#endif

bool runs_avx512(const x86_facts& facts) {
    constexpr std::uint32_t osxsave = 1u << 27;  // leaf 1, ECX
    constexpr std::uint32_t avx512f = 1u << 16, avx512bw = 1u << 30, avx512vl = 1u << 31;
    // XCR0: SSE (bit 1), AVX (2), opmask (5), upper halves of ZMM0-15 (6),
    // ZMM16-31 (7).
    constexpr std::uint64_t saved_state = 0b1110'0110;
    const std::uint32_t wanted = avx512f | avx512bw | avx512vl;
    return (facts.leaf1_ecx & osxsave) != 0 && (facts.leaf7_ebx & wanted) == wanted &&
           (facts.xcr0 & saved_state) == saved_state;
}

namespace {

#ifdef REPORT_FILTER_AVX2
// Whether this processor runs AVX2 code and the system saves the 32-byte
// registers across a thread switch.  GCC's check asks the processor for AVX2
// and, through XGETBV, whether the system has enabled the registers' upper
// halves (XCR0's SSE and AVX state bits); without both it says no.  The same
// check serves Linux and Windows, whose C runtime holds its own copy of it
// (libgcc, linked in).
bool processor_runs_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

#ifdef REPORT_FILTER_AVX512
// Returns XCR0, read with XGETBV, which only a processor with OSXSAVE has.
// Written out rather than taken from a compiler's intrinsic, which would
// need the XSAVE target for this file.
std::uint64_t read_xcr0() {
    std::uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return std::uint64_t{high} << 32 | low;
}

// What this processor says of itself, for runs_avx512.
x86_facts this_processor() {
    x86_facts facts;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return facts;
    facts.leaf1_ecx = ecx;
    if ((ecx & 1u << 27) != 0)
        facts.xcr0 = read_xcr0();
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        facts.leaf7_ebx = ebx;
    return facts;
}
#endif

// The tables this processor runs, slowest first, and how many there are.
struct kernel_list {
    std::array<const vector_kernels*, 5> tables{};
    std::size_t count = 0;
};

kernel_list list_available_kernels() {
    kernel_list list;
    list.tables[list.count++] = &portable_kernels;
#ifdef REPORT_FILTER_SSE2
    list.tables[list.count++] = &sse2_kernels;
#endif
#ifdef REPORT_FILTER_AVX2
    if (processor_runs_avx2())
        list.tables[list.count++] = &avx2_kernels;
#endif
#ifdef REPORT_FILTER_AVX512
    if (runs_avx512(this_processor()))
        list.tables[list.count++] = &avx512_kernels;
#endif
#ifdef REPORT_FILTER_NEON
    list.tables[list.count++] = &neon_kernels;
#endif
    return list;
}

}  // namespace

std::span<const vector_kernels* const> available_kernels() {
    // Asked once: every pass chooses from it.
    static const kernel_list list = list_available_kernels();
    return {list.tables.data(), list.count};
}

const vector_kernels& best_kernels() {
    return *available_kernels().back();
}

const vector_kernels* kernels_named(std::string_view name) {
    for (const vector_kernels* kernels : available_kernels())
        if (name == kernels->name)
            return kernels;
    return nullptr;
}
