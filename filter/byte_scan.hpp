// Finding one byte value in a piece of a report (a line-feed, or the 0x1A
// that ends a Windows text stream), in each vector version.  Not every C
// runtime's memchr is quick (wine's looks at one byte at a time), so the
// scan is the program's own.
#pragma once

#include "processor.hpp"

// Returns the first `byte` in [begin, end), or end, found by `version`, which
// must be available.  Reads no byte outside [begin, end).
const char* find_byte_with(vector_version version, const char* begin, const char* end, char byte);
