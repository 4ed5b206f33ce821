// Which tables of vector code this build holds, as macros that the kernel
// files and the chooser (kernel_choice.hpp) test: portable always; SSE2
// where the compiler may assume it (every x86-64, and x86 built with
// -msse2); AVX2 beside SSE2 on x86 with GCC or Clang, and AVX-512 beside it
// on x86-64 only, each built with a target attribute and used only where the
// processor runs it; NEON on every 64-bit ARM, where it is part of the
// instruction set.  The 32-bit build holds no AVX-512 table: no machine that
// tests it runs AVX-512 code in a 32-bit program (qemu's i386 has none), and
// what no test runs is not shipped; AVX2 is its widest.
#pragma once

#if defined(__SSE2__)
#define REPORT_FILTER_SSE2 1
#endif

#if defined(REPORT_FILTER_SSE2) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define REPORT_FILTER_AVX2 1
#endif

#if defined(REPORT_FILTER_AVX2) && defined(__x86_64__)
#define REPORT_FILTER_AVX512 1
#endif

#if defined(__aarch64__) && defined(__ARM_NEON)
#define REPORT_FILTER_NEON 1
#endif
