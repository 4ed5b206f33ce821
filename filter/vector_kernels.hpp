// The filter's vector kernels: the few jobs that look at every byte of a
// report, as one table of functions per instruction set (kernel_choice.hpp
// says which a build holds and chooses among them).  Each table does the same work
// and gives the same results; only the speed differs.
//
// The padded contract.  The kernels load whole vectors and never stop for the
// last few bytes of a range: every range they are given must be followed by
// vector_slack bytes that may be read, whose values change no result.  The
// expansions store whole vectors too: their output must have vector_slack
// bytes after its room that may be written, and what they put there is
// rubbish.  The filter's buffers carry that slack (block_reader.hpp,
// kept_lines.hpp); a caller's own buffer needs it as well.
#pragma once

#include <cstddef>
#include <string_view>

#include "text_encoding.hpp"

// The widest step of any kernel, in bytes: a vector of AVX-512, the heading
// search's window and the expansions' step.
inline constexpr std::size_t widest_step = 64;

// Bytes after every range that a kernel may read, and after every room that
// an expansion may write: more than any kernel reaches past them.  The
// farthest are the narrowing, which reads two vectors of units a step, and
// the heading search, which tests a vector 28 bytes on from its last
// position: with AVX-512's 64-byte vectors, under 128.
inline constexpr std::size_t vector_slack = 2 * widest_step;

// How much of the text one call of an expansion took (bytes, or units), and
// how many bytes it put out.
struct expansion {
    std::size_t taken = 0;
    std::size_t put = 0;
};

// One instruction set's kernels.
struct vector_kernels {
    // "portable", "sse2", "avx2", "avx512" or "neon".
    const char* name;

    // Returns the first `byte` in [begin, end), or end.  Finds a line's end,
    // and the 0x1A that ends a Windows text stream: not every C runtime's
    // memchr is quick (wine's looks at one byte at a time).
    const char* (*find_byte)(const char* begin, const char* end, char byte);

    // Returns where the first of the three headings (headings.hpp) that lies
    // whole in [begin, end) starts, or end.
    const char* (*find_heading)(const char* begin, const char* end);

    // Copies the start of `text` to out[0, room) with a CR put before every
    // line-feed that does not follow a CR, as much of it as fits; a
    // line-feed goes out whole with its CR or not at all.  `after_cr`: the
    // byte before `text` was a CR.  Returns how much of `text` was taken and
    // how many bytes were put out; room for 2 * text.size() bytes takes all
    // of it.  Reads nothing past the room and one step (64 bytes) of the
    // text, so that a line far longer than the room, expanded one room at a
    // time, costs time in proportion to its length.
    expansion (*expand_line_ends)(std::string_view text, bool after_cr, char* out,
                                  std::size_t room);

    // The same for a piece of a report in UTF-16, given twice: `units`, one
    // byte per unit as narrow_units gives them, and `bytes`, the units as
    // read in `encoding`'s byte order (2 * units.size() bytes, or one fewer
    // when the report ends in an odd byte, which belongs to the last unit).
    // The bytes are copied; the units tell where the line-feeds and CRs are.
    // `taken` counts units.  A U+000D unit is put before every U+000A unit
    // that does not follow one, in the report's byte order.
    expansion (*expand_unit_line_ends)(std::string_view units, std::string_view bytes,
                                       text_encoding encoding, bool after_cr, char* out,
                                       std::size_t room);

    // Writes the narrowed form (narrowed_unit) of `count` UTF-16 units at
    // `bytes`, in `encoding`'s byte order, to out[0, count).  The vector_slack
    // bytes after out[count] may be written too.
    void (*narrow_units)(const char* bytes, std::size_t count, text_encoding encoding,
                         char* out);
};
