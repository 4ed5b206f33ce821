// The line-end rules of Windows' text streams, applied by the filter itself
// to streams opened in binary mode (filter_options::rules).  The C runtime
// applies them too, but writes the copy a kilobyte or so at a time; done
// here, a block's kept lines go out in one write.  The rules:
//  - Reading: CR LF arrives as a line-feed; a CR not followed by LF arrives
//    unchanged, the input's last byte included; a 0x1A byte ends the input
//    at that point.
//  - Writing: every line-feed goes out as CR LF.
// Read and then written, a CR LF comes out as it went in, and a line-feed
// without a CR before it gains one.  No heading holds a CR, so whether a
// line ends in CR LF or in LF alone decides nothing in the filter.  The
// filter therefore leaves CR LF pairs as they are and does only this:
//  - reading stops at the first 0x1A (find_end_of_file_byte);
//  - writing puts a CR before every line-feed that has none (the expansions
//    of vector_kernels.hpp).
// A report in UTF-16 follows the same rules in units: a U+000A unit without
// a U+000D unit before it gains one, in the report's byte order.  The 0x1A
// rule is one on single bytes, and 0x1A bytes are parts of ordinary units
// (U+011A), so it does not apply.
#pragma once

#include "vector_kernels.hpp"

// The text-stream rules a pass applies (filter_options::rules): none, the
// bytes passing as read, or those of Windows' text streams above.
enum class text_rules { as_read, windows };

// The byte that ends a Windows text stream.
inline constexpr char end_of_file_byte = 0x1A;

// Returns the first 0x1A byte in [begin, end), or end, found by `kernels`;
// [begin, end) is padded as vector_kernels.hpp says.
inline const char* find_end_of_file_byte(const vector_kernels& kernels, const char* begin,
                                         const char* end) {
    return kernels.find_byte(begin, end, end_of_file_byte);
}
