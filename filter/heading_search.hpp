// The search for the section headings in a piece of a report: where the first
// of "COMPONENTS IN SOUNDING FORMAT", "COMPONENTS IN PROFILE FORMAT" and
// "APPARENT RESISTIVITIES" starts.  Nearly all of the filter's own work is
// this search, so it comes in one version per instruction set, and the best
// one the processor can run is chosen when the program starts.
#pragma once

#include <cstddef>

#include "processor.hpp"

// Makes `search` the version find_heading uses from now on, for the whole
// process (the tests and the benchmark try each in turn).  Returns false, and
// changes nothing, when it is not available.  Until it is called,
// find_heading uses best_vector_version().
bool choose_search(vector_version search);

// Returns the version find_heading uses.
vector_version chosen_search();

// Returns where the first heading in [begin, end) starts, or end.  Reads no
// byte outside [begin, end).  Uses the chosen version.
const char* find_heading(const char* begin, const char* end);

// The same with the version named, which must be available.
const char* find_heading_with(vector_version search, const char* begin, const char* end);
