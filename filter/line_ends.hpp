// The line-end rules of Windows' text streams, applied by the program itself
// to streams opened in binary mode.  The C runtime applies them too, but
// writes the copy a kilobyte or so at a time; done here, a block's kept lines
// go out in one or two large writes.  The rules:
//  - Reading: CR LF arrives as a line-feed; a CR not followed by LF arrives
//    unchanged, the input's last byte included; a 0x1A byte ends the input
//    at that point, and every later read reports the end.
//  - Writing: every line-feed goes out as CR LF.
// Plain code over the filter's reading interface, with no system calls, so
// that it is built and tested on every system.
#pragma once

#include <cstddef>
#include <string_view>

#include "section_filter.hpp"

// Returns a source that delivers what `raw` delivers with the reading rules
// applied.  A CR at the end of what one read brought is held back until the
// next byte, or the end of the input, decides it, like the unfinished line it
// ends: nothing else is held.  A failed read (not EINTR) that follows a held
// CR is reported at the read after the one that delivers the CR.
report_source crlf_translated(report_source raw);

// How much of the text one call of expand_line_ends took, and how many bytes
// it put out.
struct expansion {
    std::size_t taken = 0;
    std::size_t put = 0;
};

// Copies the start of `text` to out[0, room) with every line-feed written as
// CR LF, as much of it as fits; a line-feed goes out whole or not at all.
// Returns how much of `text` was taken and how many bytes were put out.
// Room for 2 * text.size() bytes always takes all of it.
expansion expand_line_ends(std::string_view text, char* out, std::size_t room);
