// What the processor the program runs on can do, and the versions of the
// program's vector code: the heading search and the line-end scans each come
// in one version per instruction set, and use the best one that the
// processor runs, chosen when the program starts.
#pragma once

#if defined(__SSE2__)
// Every x86-64, and x86 built with -msse2.
#define REPORT_FILTER_SSE2 1
#endif

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Builds for x86 hold AVX2 code, compiled with a target attribute.
#define REPORT_FILTER_AVX2 1
#endif

// The versions of the vector code, slowest first.
enum class vector_version {
    portable,  // plain C++, for any processor; what builds for other than x86 use
    sse2,      // vectors of 16 bytes: every x86-64, and x86 built with -msse2
    avx2,      // vectors of 32 bytes, where the processor has AVX2
};

// Every version, in the order above.
inline constexpr vector_version every_vector_version[] = {
    vector_version::portable, vector_version::sse2, vector_version::avx2};

// Returns the version's name: "portable", "sse2" or "avx2".
const char* vector_version_name(vector_version version);

// Whether this build holds `version` and this processor can run it.
bool vector_version_available(vector_version version);

// Returns the fastest version that vector_version_available allows.
vector_version best_vector_version();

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
