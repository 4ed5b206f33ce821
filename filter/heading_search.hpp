// The search for the section headings in a piece of a report: where the first
// of "COMPONENTS IN SOUNDING FORMAT", "COMPONENTS IN PROFILE FORMAT" and
// "APPARENT RESISTIVITIES" starts.  Nearly all of the filter's own work is
// this search, so it comes in one version per instruction set, and the best
// one the processor can run is chosen when the program starts.
#pragma once

#include <cstddef>

// The versions of the search, slowest first.
enum class heading_search {
    portable,  // plain C++, for any processor; what builds for other than x86 use
    sse2,      // 16 positions at a time: every x86-64, and x86 built with -msse2
    avx2,      // 32 positions at a time, where the processor has AVX2
};

// Every version, in the order above.
inline constexpr heading_search every_heading_search[] = {
    heading_search::portable, heading_search::sse2, heading_search::avx2};

// Returns the version's name: "portable", "sse2" or "avx2".
const char* search_name(heading_search search);

// Whether this build holds `search` and this processor can run it.
bool search_available(heading_search search);

// Returns the fastest version that search_available allows.
heading_search best_search();

// Makes `search` the version find_heading uses from now on, for the whole
// process (the tests and the benchmark try each in turn).  Returns false, and
// changes nothing, when it is not available.  Until it is called,
// find_heading uses best_search().
bool choose_search(heading_search search);

// Returns the version find_heading uses.
heading_search chosen_search();

// Returns where the first heading in [begin, end) starts, or end.  Reads no
// byte outside [begin, end).  Uses the chosen version.
const char* find_heading(const char* begin, const char* end);

// The same with the version named, which must be available.
const char* find_heading_with(heading_search search, const char* begin, const char* end);
