#include "processor.hpp"

#include <array>
#include <cstddef>

extern const vector_kernels portable_kernels;
#ifdef REPORT_FILTER_SSE2
extern const vector_kernels sse2_kernels;
#endif
#ifdef REPORT_FILTER_AVX2
extern const vector_kernels avx2_kernels;
#endif
#ifdef REPORT_FILTER_NEON
extern const vector_kernels neon_kernels;
#endif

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

// The tables this processor runs, slowest first, and how many there are.
struct kernel_list {
    std::array<const vector_kernels*, 4> tables{};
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
