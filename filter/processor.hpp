// The tables of vector code this build holds, and the one place that chooses
// among them.  Every kernel (vector_kernels.hpp) is written once over a small
// vector type and built once per instruction set, each set in its own file
// with its own target, so that the program still runs on a processor that
// lacks the wider sets: it asks the processor once what it runs, and each
// pass then uses the table its options carry.
#pragma once

#include <span>
#include <string_view>

#include "vector_kernels.hpp"

// Which tables this build holds: portable always; SSE2 where the compiler
// may assume it (every x86-64, and x86 built with -msse2); AVX2 beside SSE2
// on x86 with GCC or Clang, built with a target attribute and used only
// where the processor runs it; NEON on every 64-bit ARM, where it is part of
// the instruction set.
#if defined(__SSE2__)
#define REPORT_FILTER_SSE2 1
#endif

#if defined(REPORT_FILTER_SSE2) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define REPORT_FILTER_AVX2 1
#endif

#if defined(__aarch64__) && defined(__ARM_NEON)
#define REPORT_FILTER_NEON 1
#endif

// The tables this build holds and this processor runs, slowest first: their
// names are "portable", "sse2", "avx2" and "neon".
std::span<const vector_kernels* const> available_kernels();

// The fastest of available_kernels(), asked of the processor once.
const vector_kernels& best_kernels();

// The available table called `name`, or nullptr.
const vector_kernels* kernels_named(std::string_view name);
