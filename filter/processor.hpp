// What the processor the program runs on can do, for the code that is built
// for more than one instruction set and chooses when the program starts.
#pragma once

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Builds for x86 hold AVX2 code, compiled with a target attribute.
#define REPORT_FILTER_AVX2 1
#endif

#ifdef REPORT_FILTER_AVX2
// Whether this processor runs AVX2 code and the system saves the 32-byte
// registers across a thread switch.  GCC's check asks the processor for AVX2
// and, through XGETBV, whether the system has enabled the registers' upper
// halves (XCR0's SSE and AVX state bits); without both it says no.  The same
// check serves Linux and Windows, whose C runtime holds its own copy of it
// (libgcc, linked in).
inline bool processor_runs_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif
