// The search for the section headings in a piece of a report: where the first
// of "COMPONENTS IN SOUNDING FORMAT", "COMPONENTS IN PROFILE FORMAT" and
// "APPARENT RESISTIVITIES" starts.  Nearly all of the filter's own work is
// this search, so it comes in one version per instruction set; the filter
// uses the one its options name (filter_options::version).
#pragma once

#include "processor.hpp"

// Returns where the first heading in [begin, end) starts, or end, found by
// `search`, which must be available.  Reads no byte outside [begin, end).
const char* find_heading_with(vector_version search, const char* begin, const char* end);
