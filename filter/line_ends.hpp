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
//  - reading stops at the first 0x1A (find_end_of_file_byte_with);
//  - writing puts a CR before every line-feed that has none
//    (expand_line_ends_with).
// A report in UTF-16 follows the same rules in units: a U+000A unit without
// a U+000D unit before it gains one, in the report's byte order
// (expand_unit_line_ends_with).  The 0x1A rule is one on single bytes, and
// 0x1A bytes are parts of ordinary units (U+011A), so it does not apply.
// Plain code over bytes in memory, with no system calls, so that it is built
// and tested on every system.
#pragma once

#include <cstddef>
#include <string_view>

#include "processor.hpp"
#include "text_encoding.hpp"

// The byte that ends a Windows text stream.
inline constexpr char end_of_file_byte = 0x1A;

// Returns the first 0x1A byte in [begin, end), or end, found by `version`,
// which must be available.  Reads no byte outside [begin, end).
const char* find_end_of_file_byte_with(vector_version version, const char* begin,
                                       const char* end);

// How much of the text one call of an expansion took (bytes, or units), and
// how many bytes it put out.
struct expansion {
    std::size_t taken = 0;
    std::size_t put = 0;
};

// Copies the start of `text` to out[0, room) with a CR put before every
// line-feed that does not follow a CR, as much of it as fits; a line-feed
// goes out whole with its CR or not at all.  `after_cr`: the byte before
// `text` was a CR.  Returns how much of `text` was taken and how many bytes
// were put out.  Room for 2 * text.size() bytes always takes all of it.
// Done by `version`, which must be available.  Reads no byte outside `text`,
// and no more of it than `room` plus one vector (64 bytes); writes none
// outside out[0, room).  So a line longer than the room, expanded one room
// at a time, costs time in proportion to its length.
expansion expand_line_ends_with(vector_version version, std::string_view text, bool after_cr,
                                char* out, std::size_t room);

// The same for a piece of a report in UTF-16, given twice: `units`, one byte
// per unit as narrow_units_with gives them, and `bytes`, the units as read in
// `encoding`'s byte order (2 * units.size() bytes, or one fewer when the
// report ends in an odd byte, which belongs to the last unit).  The bytes are
// copied; the units tell where the line-feeds and CRs are.  `taken` counts
// units.  A U+000D unit is put before every U+000A unit that does not follow
// one, in the report's byte order.  Room for 2 * bytes.size() bytes always
// takes all of it.  Reads no more of the units than half the room plus one.
expansion expand_unit_line_ends_with(vector_version version, std::string_view units,
                                     std::string_view bytes, text_encoding encoding,
                                     bool after_cr, char* out, std::size_t room);
